#!/bin/sh
# tripsolve on the hardest ten-city test (a flight between every two cities,
# every day), beside /bin/true. The target is tripsolve's own median well
# under 10 ms: the whole run, the check of the file included; the ratio
# shows how much of it is more than starting a process.
set -eu
. "$(dirname "$0")/common.sh"
cd "$work"
"$build/bin/tripgen" --seed 1 --cities 10 --density 100 --few-days 0 --work-days 0-9 > trip.in
echo "the benchmark test's answer: $("$build/bin/tripsolve" trip.in | tr -d '\r')"
"$benchrun" 200 0 "tripsolve --itinerary (10 cities, every flight, target: median well under 10 ms) vs /bin/true" -- \
	"$build/bin/tripsolve" --itinerary trip.in -- /bin/true
