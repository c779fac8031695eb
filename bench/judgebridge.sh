#!/bin/sh
# judgebridge package beside its floor: bench/launch, a static program that
# starts the same judge with vfork on the same files and waits for it. The
# verdict files are fresh on both sides (feedback/judgemessage.txt and the
# judge's res.out are removed before every run, outside the timing), as
# each judging gets a fresh feedback directory, and both live on the file
# system of the bench directory: run it with BENCH_DIR on the disk the
# contest system's feedback directory is on.
#
# The rows: the worked example with tripjudge and with plainjudge; the same
# output followed by 64 MiB of padding, given as a regular file on standard
# input as DOMjudge and problemtools give it (tripjudge reads only its
# head, so the bridge should cost no more than on the small test), beside
# the launcher and beside the bridge on the small test; a 64 MiB output that
# plainjudge's diff reads whole against a 64 MiB answer, beside the
# launcher; and that judging with --text utf8 beside it without, with the
# peak memory of both (an ASCII pair, which plainjudge's diff judges
# uncopied, so it measures the check that finds that). Then --text utf8
# where it converts: tripjudge on the 64 MiB output in UTF-8 (the judge
# reads its head) beside the same judging of the code page 866 files
# without the option, and plainjudge on a 64 MiB Cyrillic pair in UTF-8
# beside the same pair judged without the option, with the peak memory. Then a rejected output beside an accepted one, each
# through the bridge (the reason of a rejection is made after the verdict,
# the accepted output pays nothing): tripjudge on the small test (the
# replay in a child), plainjudge on the small test and on 64 MiB whose last
# line differs (the line walk reads both files whole once more).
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
{
	head -n -1 big.ans
	echo 8
} > big-plain-wa.out
printf '220\r\nA 5\r\n' > trip-wa.out
# The same test in UTF-8 with LF line ends, as contest systems keep it.
iconv -f CP866 -t UTF-8 trip.in | tr -d '\r' > utf8.in
iconv -f CP866 -t UTF-8 trip.ans | tr -d '\r' > utf8.ans
{
	iconv -f CP866 -t UTF-8 trip-ok.out | tr -d '\r'
	head -c 67108864 /dev/zero | tr '\0' 'z'
} > big-utf8.out
yes 'Новониколаевск 7 77 Омск 777' | head -c 67108864 > cyrillic.ans
cp cyrillic.ans cyrillic.out
bridge="$build/bin/judgebridge"
"$bridge" package tripjudge trip.in trip.ans feedback < big.out || [ $? = 42 ]
echo "verdict on the 64 MiB test: $(cat feedback/judgemessage.txt)"
rm -f feedback/judgemessage.txt
fresh="--fresh feedback/judgemessage.txt --fresh res.out"

# shellcheck disable=SC2086
"$benchrun" 300 1.3 "judgebridge package tripjudge, small test, vs launcher" $fresh --stdin trip-ok.out -- \
	"$bridge" package tripjudge trip.in trip.ans feedback -- \
	"$launch" "$build/bin/tripjudge" trip.ans trip-ok.out trip.in
# shellcheck disable=SC2086
"$benchrun" 300 1.3 "judgebridge package plainjudge, small test, vs launcher" $fresh --stdin trip-ok.out -- \
	"$bridge" package plainjudge trip.in trip.ans feedback -- \
	"$launch" "$build/bin/plainjudge" trip.ans trip-ok.out
# shellcheck disable=SC2086
"$benchrun" 300 1.05 "judgebridge package tripjudge, 64 MiB output on stdin vs the small test" $fresh \
	--stdin big.out --stdin-b trip-ok.out -- \
	"$bridge" package tripjudge trip.in trip.ans feedback -- \
	"$bridge" package tripjudge trip.in trip.ans feedback
# shellcheck disable=SC2086
"$benchrun" 300 1.3 "judgebridge package tripjudge, 64 MiB output on stdin, vs launcher" $fresh --stdin big.out -- \
	"$bridge" package tripjudge trip.in trip.ans feedback -- \
	"$launch" "$build/bin/tripjudge" trip.ans big.out trip.in
# shellcheck disable=SC2086
"$benchrun" 100 1.1 "judgebridge package plainjudge, 64 MiB, vs launcher" $fresh --stdin big-plain.out -- \
	"$bridge" package plainjudge trip.in big.ans feedback -- \
	"$launch" "$build/bin/plainjudge" big.ans big-plain.out
# shellcheck disable=SC2086
"$benchrun" 30 1.2 "judgebridge --text utf8 package plainjudge, 64 MiB of ASCII, vs without --text" $fresh \
	--stdin big-plain.out --stdin-b big-plain.out -- \
	"$bridge" --text utf8 package plainjudge trip.in big.ans feedback -- \
	"$bridge" package plainjudge trip.in big.ans feedback
# shellcheck disable=SC2086
"$benchrun" 100 1.2 "judgebridge --text utf8 package tripjudge, 64 MiB UTF-8 output on stdin, vs without --text" $fresh \
	--stdin big-utf8.out --stdin-b big.out -- \
	"$bridge" --text utf8 package tripjudge utf8.in utf8.ans feedback -- \
	"$bridge" package tripjudge trip.in trip.ans feedback
# shellcheck disable=SC2086
"$benchrun" 20 2.0 "judgebridge --text utf8 package plainjudge, 64 MiB Cyrillic pair, vs without --text" $fresh \
	--stdin cyrillic.out --stdin-b cyrillic.out -- \
	"$bridge" --text utf8 package plainjudge trip.in cyrillic.ans feedback -- \
	"$bridge" package plainjudge trip.in cyrillic.ans feedback
# shellcheck disable=SC2086
"$benchrun" 300 2.0 "judgebridge package tripjudge, rejected vs accepted, small test" $fresh \
	--stdin trip-wa.out --stdin-b trip-ok.out -- \
	"$bridge" package tripjudge trip.in trip.ans feedback -- \
	"$bridge" package tripjudge trip.in trip.ans feedback
# shellcheck disable=SC2086
"$benchrun" 300 2.0 "judgebridge package plainjudge, rejected vs accepted, small test" $fresh \
	--stdin trip-wa.out --stdin-b trip-ok.out -- \
	"$bridge" package plainjudge trip.in trip-ok.out feedback -- \
	"$bridge" package plainjudge trip.in trip-ok.out feedback
# shellcheck disable=SC2086
"$benchrun" 30 2.0 "judgebridge package plainjudge, 64 MiB, last line rejected vs accepted" $fresh \
	--stdin big-plain-wa.out --stdin-b big-plain.out -- \
	"$bridge" package plainjudge trip.in big.ans feedback -- \
	"$bridge" package plainjudge trip.in big.ans feedback
peak() { # the output, the answer, then arguments of judgebridge
	out=$1 ans=$2
	shift 2
	rm -f feedback/judgemessage.txt
	"$build/bench/peakrss" --stdin "$out" --kib "$bridge" "$@" package plainjudge trip.in "$ans" feedback
}
for pair in big-plain.out:big.ans:ASCII cyrillic.out:cyrillic.ans:Cyrillic; do
	out=${pair%%:*} rest=${pair#*:}
	ans=${rest%%:*} kind=${rest#*:}
	plain=$(peak "$out" "$ans")
	text=$(peak "$out" "$ans" --text utf8)
	rm -f feedback/judgemessage.txt
	more=$((text - plain))
	if [ "$more" -le 1024 ]; then met=met; else met="NOT met"; echo "--text utf8 peak memory, $kind pair" >> "$BENCH_MISSES"; fi
	echo "judgebridge --text utf8 package plainjudge, 64 MiB $kind pair, peak memory vs without --text"
	echo "  max RSS $text KiB vs $plain KiB: $more KiB more  (target <= 1024 KiB more: $met)"
done
