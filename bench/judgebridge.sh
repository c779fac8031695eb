#!/bin/sh
# judgebridge package tripjudge beside a bare launcher (bench/launch) running
# the same tripjudge on the same files: the launcher is the floor of any
# program that runs another, so the ratio is what the bridge itself costs.
# Three tests: the worked example; the same output followed by 64 MiB of
# padding, given as a regular file on standard input as DOMjudge and
# problemtools give it (tripjudge reads only its head, so the floor stays
# that of the small test); and a 64 MiB output that plainjudge's diff reads
# whole against a 64 MiB answer, without and with --text utf8. judgemessage.txt is removed before each
# run, outside the timing, as each judging gets a fresh feedback directory.
set -eu
. "$(dirname "$0")/common.sh"
cd "$work"
cp "$top"/examples/trip/trip.in "$top"/examples/trip/trip.ans "$top"/examples/trip/trip-ok.out .
mkdir feedback
{
	cat trip-ok.out
	head -c 67108864 /dev/zero | tr '\0' 'z'
} > big.out
head -c 67108864 /dev/zero | tr '\0' '7' | fold -w 64 > big.ans
cp big.ans big-plain.out
"$build/bin/judgebridge" package tripjudge trip.in trip.ans feedback < big.out || [ $? = 42 ]
echo "verdict on the 64 MiB test: $(cat feedback/judgemessage.txt)"
"$benchrun" 300 1.3 "judgebridge package, small test, vs launcher" --fresh feedback/judgemessage.txt --stdin trip-ok.out -- \
	"$build/bin/judgebridge" package tripjudge trip.in trip.ans feedback -- \
	"$build/bench/launch" "$build/bin/tripjudge" trip.ans trip-ok.out trip.in
"$benchrun" 300 1.1 "judgebridge package, 64 MiB stdin, vs launcher" --fresh feedback/judgemessage.txt --stdin big.out -- \
	"$build/bin/judgebridge" package tripjudge trip.in trip.ans feedback -- \
	"$build/bench/launch" "$build/bin/tripjudge" trip.ans big.out trip.in
"$benchrun" 100 1.1 "judgebridge package plainjudge, 64 MiB, vs launcher" --fresh feedback/judgemessage.txt --stdin big-plain.out -- \
	"$build/bin/judgebridge" package plainjudge trip.in big.ans feedback -- \
	"$build/bench/launch" "$build/bin/plainjudge" big.ans big-plain.out
# The same 64 MiB judging with --text utf8: the jury's answer and the output
# are converted on their way in, so this is what reading UTF-8 with LF costs.
# The conversion runs at memory speed; what remains is writing and removing the
# two 64 MiB copies, which diff then reads, hence a looser bound.
"$benchrun" 30 2.0 "judgebridge --text utf8 package plainjudge, 64 MiB, vs launcher" --fresh feedback/judgemessage.txt --stdin big-plain.out -- \
	"$build/bin/judgebridge" --text utf8 package plainjudge trip.in big.ans feedback -- \
	"$build/bench/launch" "$build/bin/plainjudge" big.ans big-plain.out
