#!/bin/sh
# Hostile outputs at the speed of reading them. Four 64 MiB outputs of the
# bundled trip test, each judged beside a static reading of the same file
# that creates a fresh verdict file (bench/launch --read): one line with
# no CR, blanks before the cost, CR LF before the cost, and an accepted
# itinerary whose lines are padded. On each, tripexplain runs beside
# tripjudge, and the judge's peak memory is printed; tripexplain is also
# measured on the small bundled outputs.
set -eu
. "$(dirname "$0")/common.sh"
cd "$work"
cp "$top"/examples/trip/trip.in "$top"/examples/trip/trip.ans .
size=67108864
home=$(printf '\215\256\242\256\255\250\252\256\253\240\245\242\341\252')
cr=$(printf '\r')
# Bytes of one kind, n of them.
fill() { # byte, count
	head -c "$2" /dev/zero | tr '\0' "$1"
}

# The cost, then a leg line that never ends: skipLine runs over 64 MiB.
{ printf '220\r\nA 1 '; fill x $((size - 9)); } > long-line.out
# Blanks, then the accepted itinerary: the number scanner's leading run.
{ fill ' ' "$size"; printf '220\r\nA 1\r\n%s 4\r\n' "$home"; } > blanks.out
# 32 Mi line ends, then the accepted itinerary.
{ yes "$cr" | head -n $((size / 2)); printf '220\r\nA 1\r\n%s 4\r\n' "$home"; } > crlf.out
# The accepted itinerary, every line padded to a third of 64 MiB with
# blanks and words that the judge ignores (no CR, no end-of-text byte).
pad() {
	yes ' padding, ignored' | tr -d '\n' | head -c $((size / 3))
}
{ printf '220'; pad; printf '\r\nA 1'; pad; printf '\r\n%s 4' "$home"; pad; printf '\r\n'; } > padded.out

for shape in long-line blanks crlf padded; do
	"$build/bin/tripjudge" trip.ans $shape.out trip.in
	echo "$shape: $(($(wc -c < $shape.out) / 1048576)) MiB, verdict $(head -n 1 res.out | tr -d '\r')"
	"$benchrun" 20 1.2 "tripjudge vs a static read, $shape" --fresh res.out -- \
		"$build/bin/tripjudge" trip.ans $shape.out trip.in -- "$launch" --verdict res.out --read $shape.out
	"$benchrun" 20 1.5 "tripexplain vs tripjudge, $shape" --fresh res.out -- \
		"$build/bin/tripexplain" trip.ans $shape.out trip.in -- \
		"$build/bin/tripjudge" trip.ans $shape.out trip.in
	"$build/bench/peakrss" 1024 "tripjudge peak memory, $shape" \
		"$build/bin/tripjudge" trip.ans $shape.out trip.in
done
# The text layer alone: one skipLine over one 64 MiB line.
fill x "$size" > line
"$benchrun" 20 1.2 "skipLine alone vs a static read, 64 MiB line" -- \
	"$build/bench/skipline_bench" line -- "$launch" --read line
rm line

for example in "$top"/examples/trip/*.out; do
	name=$(basename "$example")
	cp "$example" .
	"$benchrun" 400 1.5 "tripexplain vs tripjudge, $name" --fresh res.out -- \
		"$build/bin/tripexplain" trip.ans "$name" trip.in -- \
		"$build/bin/tripjudge" trip.ans "$name" trip.in
done
