#!/bin/sh
# tripsolve against another build of it (OLD, a bin directory), on tests
# from tripgen over seeds 1..SEEDS (default 2000) and a spread of sizes,
# densities, calendars and day costs, one in five in UTF-8: the answers and the itineraries must be the same
# bytes. A faster solver must choose exactly the itinerary the slower one
# chose, of the cheapest the one of fewest days and of those the first.
# Usage: bench/tripsolve_against.sh OLD [SEEDS]
set -eu
old=$1
seeds=${2:-2000}
. "$(dirname "$0")/common.sh"
cd "$work"
differ=0
seed=1
while [ "$seed" -le "$seeds" ]; do
	cities=$((seed % 10 + 1))
	density=$((seed * 37 % 101))
	few=$((seed * 53 % 101))
	case $((seed % 4)) in
	0) workDays=0-5 ;;
	1) workDays=0-9 ;;
	2) workDays=0-177 ;;
	*) workDays=3-12 ;;
	esac
	case $((seed % 3)) in
	0) dayCost=0-100 ;;
	1) dayCost=0-32767 ;;
	*) dayCost=0-0 ;;
	esac
	# Every fifth test in UTF-8, read and written so.
	text=""
	[ $((seed % 5)) = 0 ] && text="--text utf8"
	# shellcheck disable=SC2086
	"$build/bin/tripgen" --seed "$seed" --cities "$cities" --density "$density" --few-days "$few" \
		--work-days "$workDays" --day-cost "$dayCost" $text > t.in
	for how in "$text" "--itinerary $text"; do
		# shellcheck disable=SC2086
		"$build/bin/tripsolve" $how t.in > new.out 2>&1 && new=0 || new=$?
		# shellcheck disable=SC2086
		"$old/tripsolve" $how t.in > old.out 2>&1 && was=0 || was=$?
		if [ "$new" != "$was" ] || ! cmp -s new.out old.out; then
			echo "seed $seed ($cities cities, density $density, few days $few, work days $workDays, day cost $dayCost) $how: exit $new, was $was"
			differ=$((differ + 1))
		fi
	done
	seed=$((seed + 1))
done
echo "tripsolve against $old: $seeds tests, $differ differ"
[ "$differ" = 0 ]
