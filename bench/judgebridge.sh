#!/bin/sh
# judgebridge package tripjudge beside a bare launcher (bench/launch) running
# the same tripjudge on the same files: the launcher is the floor of any
# program that runs another, so the ratio is what the bridge itself costs.
# Two tests: the worked example, and the same output followed by 64 MiB of
# padding, given as a regular file on standard input as DOMjudge and
# problemtools give it. judgemessage.txt is removed before each run, outside
# the timing, as each judging gets a fresh feedback directory.
set -eu
. "$(dirname "$0")/common.sh"
cd "$work"
cp "$top"/examples/trip/trip.in "$top"/examples/trip/trip.ans "$top"/examples/trip/trip-ok.out .
mkdir feedback
{
	cat trip-ok.out
	head -c 67108864 /dev/zero | tr '\0' 'z'
} > big.out
"$build/bin/judgebridge" package tripjudge trip.in trip.ans feedback < big.out || [ $? = 42 ]
echo "verdict on the 64 MiB test: $(cat feedback/judgemessage.txt)"
"$benchrun" 300 1.3 "judgebridge package, small test, vs launcher" --fresh feedback/judgemessage.txt --stdin trip-ok.out -- \
	"$build/bin/judgebridge" package tripjudge trip.in trip.ans feedback -- \
	"$build/bench/launch" "$build/bin/tripjudge" trip.ans trip-ok.out trip.in
"$benchrun" 40 1.1 "judgebridge package, 64 MiB stdin, vs launcher" --fresh feedback/judgemessage.txt --stdin big.out -- \
	"$build/bin/judgebridge" package tripjudge trip.in trip.ans feedback -- \
	"$build/bench/launch" "$build/bin/tripjudge" trip.ans big.out trip.in
