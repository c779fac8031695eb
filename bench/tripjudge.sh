#!/bin/sh
# tripjudge on a ten-city test with a feasible itinerary, beside its floor:
# a static program that starts and creates a fresh verdict file
# (bench/launch --none). A judge run should cost little more than that.
set -eu
. "$(dirname "$0")/common.sh"
cd "$work"
# City names hold no digit: a digit ends a name.
name() { echo "$1" | tr 0-9 A-J; }
home=$(printf '\215\256\242\256\255\250\252\256\253\240\245\242\341\252')
{
	printf '10\r\n'
	for i in 1 2 3 4 5 6 7 8 9 10; do printf 'City%s %s 1\r\n' "$(name $i)" "$i"; done
	printf '0 1 10\r\n'
	for i in 1 2 3 4 5 6 7 8 9; do printf '%s %s 10\r\n' "$i" $((i + 1)); done
	printf '10 0 10\r\n'
} > trip.in
# Every stay is three days, enough for one working day whatever the
# weekday: 11 flights of 10 and 3 days in each city i at i a day.
{
	printf '275\r\n'
	for i in 1 2 3 4 5 6 7 8 9 10; do printf 'City%s %s\r\n' "$(name $i)" $((4 * i - 3)); done
	printf '%s 41\r\n' "$home"
} > trip.out
printf '300\r\n' > trip.ans
"$build/bin/tripjudge" trip.ans trip.out trip.in
verdict=$(head -n 1 res.out | tr -d '\r')
echo "verdict on the benchmark test: $verdict (0 is OK)"
"$benchrun" 400 1.5 "tripjudge (10 cities) vs a static start with a fresh verdict file" --fresh res.out -- \
	"$build/bin/tripjudge" trip.ans trip.out trip.in -- "$launch" --verdict res.out --none
