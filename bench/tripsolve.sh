#!/bin/sh
# tripsolve on the densest ten-city test (a flight between every two
# cities, every day), beside tripjudge judging the itinerary it prints
# against its answer: stress testing runs the solver as often as the judge,
# so the solver's whole run should cost at most twice the judge's. With
# BEFORE, the tripsolve of that build runs beside the same tripjudge and
# beside this tripsolve.
set -eu
. "$(dirname "$0")/common.sh"
cd "$work"
"$build/bin/tripgen" --seed 1 --cities 10 --density 100 --few-days 0 --work-days 0-9 > trip.in
"$build/bin/tripsolve" trip.in > trip.ans
"$build/bin/tripsolve" --itinerary trip.in > trip.out
"$build/bin/tripjudge" trip.ans trip.out trip.in
echo "the benchmark test's answer: $(tr -d '\r' < trip.ans), tripjudge's verdict on its itinerary: $(head -n 1 res.out | tr -d '\r') (0 is OK)"
"$benchrun" 400 2 "tripsolve --itinerary (10 cities, every flight) vs tripjudge on its output" --fresh res.out -- \
	"$build/bin/tripsolve" --itinerary trip.in -- "$build/bin/tripjudge" trip.ans trip.out trip.in
if [ -n "${BEFORE:-}" ]; then
	"$benchrun" 400 0 "before: $BEFORE/tripsolve --itinerary vs tripjudge on its output" --fresh res.out -- \
		"$BEFORE/tripsolve" --itinerary trip.in -- "$build/bin/tripjudge" trip.ans trip.out trip.in
	"$benchrun" 400 0 "tripsolve --itinerary vs $BEFORE/tripsolve --itinerary" -- \
		"$build/bin/tripsolve" --itinerary trip.in -- "$BEFORE/tripsolve" --itinerary trip.in
fi
