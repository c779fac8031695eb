#!/bin/sh
# judgebridge package tripjudge on the worked example beside tripjudge run
# directly in a fresh directory: the bridge should add little more than its
# own process start (two starts are the floor).
set -eu
. "$(dirname "$0")/common.sh"
cd "$work"
cp "$top"/examples/trip/trip.in "$top"/examples/trip/trip.ans "$top"/examples/trip/trip-ok.out .
mkdir feedback
"$benchrun" 200 2.3 "judgebridge package tripjudge vs tripjudge" --fresh res.out --stdin trip-ok.out -- \
	"$build/bin/judgebridge" package tripjudge trip.in trip.ans feedback -- \
	"$build/bin/tripjudge" trip.ans trip-ok.out trip.in
"$benchrun" 200 0 "floor: a bare launcher running tripjudge" --fresh res.out -- \
	"$build/bench/launch" "$build/bin/tripjudge" trip.ans trip-ok.out trip.in -- \
	"$build/bin/tripjudge" trip.ans trip-ok.out trip.in
