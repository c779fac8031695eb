#!/bin/sh
# tripstress on 40 tests of 6 cities with tripsolve as the candidate,
# beside a shell loop of the same steps: tripgen, tripsolve for the
# answer, the candidate, judgebridge with tripjudge. tripstress boxes the
# generator, the solver and the candidate, so the loop boxes the same three
# in bubblewrap as tripstress does (where it runs); a second row runs both
# without a box (tripstress with JURY_SANDBOX=none, the loop bare). The
# candidate follows tripstress's options without "--", which would end
# benchrun's first command.
set -eu
. "$(dirname "$0")/common.sh"
cd "$work"
bin="$build/bin"
cat > loop.sh <<'LOOP'
#!/bin/sh
# bin, then the box's words (empty: none); the steps of tripstress's run.
bin=$1
shift
mkdir -p box fb
i=1
while [ "$i" -le 40 ]; do
	"$@" "$bin/tripgen" --seed "$i" --cities 6 --text utf8 > test.in
	"$@" "$bin/tripsolve" --text utf8 - < test.in > test.ans
	"$@" "$bin/tripsolve" --itinerary --text utf8 - < test.in > test.out
	"$bin/judgebridge" --text utf8 package tripjudge test.in test.ans fb < test.out || [ $? = 42 ]
	i=$((i + 1))
done
LOOP
chmod +x loop.sh
if [ "$(JURY_SANDBOX='' "$bin/tripstress" --count 1 -- /bin/true 2>&1 | grep -c 'no bubblewrap box')" = 0 ]; then
	box="bwrap --die-with-parent --new-session --unshare-pid --unshare-ipc --unshare-net --unshare-uts --unshare-cgroup-try"
	[ "$(id -u)" = 0 ] || box="$box --unshare-user"
	box="$box --ro-bind / / --dev /dev --proc /proc --tmpfs $work/fb --bind $work/box $work/box --chdir $work/box --as-pid-1 --"
	# shellcheck disable=SC2086
	"$benchrun" 5 1.2 "tripstress, 40 tests of 6 cities, boxed, vs a shell loop boxing the same steps in bwrap" -- \
		"$bin/tripstress" --count 40 --cities 6 "$bin/tripsolve" --itinerary --text utf8 - -- \
		./loop.sh "$bin" $box
else
	echo "(no bubblewrap here: the boxed row is left out)"
fi
"$benchrun" 5 1.2 "tripstress, 40 tests of 6 cities, JURY_SANDBOX=none, vs the shell loop bare" -- \
	env JURY_SANDBOX=none "$bin/tripstress" --count 40 --cities 6 "$bin/tripsolve" --itinerary --text utf8 - -- \
	./loop.sh "$bin"
