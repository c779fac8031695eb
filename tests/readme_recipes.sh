#!/bin/sh
# Every validator and checker script that the README and the manual pages
# give an organiser to copy, run as written (only the programs' place is
# the build's) on every test case of the trip package as scripts/package
# builds it: the accepted output, one whose cost is wrong and one that is no
# itinerary at all. Each judging must give the verdict the case calls for
# under the protocol the script names; a judge failure fails the test, as
# it would disable the validator in DOMjudge.
#   tests/readme_recipes.sh SOURCE_DIR BIN
set -eu
src=$1
bin=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
	echo "FAIL: $*" >&2
	failures=$((failures + 1))
}

# ---- The recipes: shell blocks that are scripts (#!/bin/sh first) ----
mkdir "$work/recipes"
# The README's ```sh blocks.
awk -v dir="$work/recipes" '
	/^```sh$/ { inside = 1; first = 1; n++; next }
	/^```/ { inside = 0; next }
	inside && first { first = 0; keep = ($0 == "#!/bin/sh"); if (keep) file = dir "/README.md-" n }
	inside && keep { print > file }
' "$src/README.md"
# The manual pages' examples (.EX to .EE), groff's escapes undone.
for page in "$src"/man/*.1; do
	name=$(basename "$page")
	awk -v dir="$work/recipes" -v page="$name" '
		/^\.EX$/ { inside = 1; first = 1; n++; next }
		/^\.EE$/ { inside = 0; next }
		inside && first { first = 0; keep = ($0 == "#!/bin/sh"); if (keep) file = dir "/" page "-" n }
		inside && keep { gsub(/\\-/, "-"); gsub(/\\e/, "\\"); print > file }
	' "$page"
done
count=$(find "$work/recipes" -type f | wc -l)
readme=$(find "$work/recipes" -name 'README.md-*' | wc -l)
echo "recipes: $count ($readme in the README)"
# The README gives one for each protocol at least: finding fewer means the
# blocks were not found, which must not pass as nothing to check.
for protocol in package testlib ejudge cms; do
	grep -lq " $protocol " "$work/recipes"/README.md-* 2>/dev/null ||
		fail "the README has no recipe of the $protocol protocol"
done

# ---- The package and its test cases ----
"$src/scripts/package" "$work/trip" "$bin" >"$work/package.log" 2>&1 ||
	{ cat "$work/package.log" >&2; echo "FAIL: scripts/package" >&2; exit 1; }
cases=$(find "$work/trip/data" -name '*.in' | sort)
[ -n "$cases" ] || { echo "FAIL: the package has no test case" >&2; exit 1; }

# Each case's three outputs: the jury's itinerary (its .ans, which
# tripsolve --itinerary wrote), the same with its cost one higher, and no
# itinerary at all.
mkdir "$work/outputs"
for input in $cases; do
	id=$(echo "${input#"$work/trip/data/"}" | tr / _)
	answer="${input%.in}.ans"
	cp "$answer" "$work/outputs/$id.accepted"
	awk 'NR == 1 { $0 = $0 + 1 } { print }' "$answer" >"$work/outputs/$id.cost"
	printf 'no itinerary\n' >"$work/outputs/$id.garbage"
done

# What a judging gave: accepted, wrong, format (tripjudge's "Wrong output
# format"), or failure with what the protocol said.
judged() { # protocol, recipe, input, answer, output
	protocol=$1 run=$2 input=$3 answer=$4 output=$5
	rm -rf "$work/cwd" && mkdir "$work/cwd" "$work/cwd/feedback"
	status=0
	case $protocol in
	package)
		(cd "$work/cwd" && "$run" "$input" "$answer" "$work/cwd/feedback" <"$output" \
			>"$work/out" 2>"$work/err") || status=$?
		message=$(head -n 1 "$work/cwd/feedback/judgemessage.txt" 2>/dev/null || true)
		case $status:$message in
		42:*) echo accepted ;;
		43:'Wrong output format') echo format ;;
		43:*) echo wrong ;;
		*) echo "failure (exit $status: $(cat "$work/cwd/feedback/judgemessage.txt" "$work/err" 2>/dev/null))" ;;
		esac
		;;
	testlib | ejudge)
		(cd "$work/cwd" && "$run" "$input" "$output" "$answer" >"$work/out" 2>"$work/err") || status=$?
		case $protocol:$status in
		*:0) echo accepted ;;
		testlib:1 | ejudge:5) echo wrong ;;
		testlib:2 | ejudge:4) echo format ;;
		*) echo "failure (exit $status: $(cat "$work/err"))" ;;
		esac
		;;
	cms)
		(cd "$work/cwd" && "$run" "$input" "$answer" "$output" >"$work/out" 2>"$work/err") || status=$?
		case $status:$(cat "$work/out") in
		0:1.0) echo accepted ;;
		0:0.0) if grep -q 'Wrong output format' "$work/err"; then echo format; else echo wrong; fi ;;
		*) echo "failure (exit $status: $(cat "$work/out" "$work/err"))" ;;
		esac
		;;
	esac
}

judgings=0
for recipe in "$work"/recipes/*; do
	name=$(basename "$recipe")
	line=$(grep 'judgebridge' "$recipe" || true)
	protocol=$(echo "$line" | sed -n 's/.* \(package\|testlib\|ejudge\|cms\) \(tripjudge\|plainjudge\) .*/\1/p')
	judge=$(echo "$line" | sed -n 's/.* \(package\|testlib\|ejudge\|cms\) \(tripjudge\|plainjudge\) .*/\2/p')
	if [ -z "$protocol" ]; then
		fail "$name: no protocol and judge found in: $line"
		continue
	fi
	# The script as written, in a folder of its own beside the programs
	# (a package's run finds them by its own place); the installed
	# places, /usr/local/bin and /usr/bin, are the build's.
	dir="$work/run-$name"
	mkdir "$dir"
	for p in judgebridge tripjudge plainjudge; do
		ln -s "$bin/$p" "$dir/$p"
	done
	sed "s#/usr/local/bin/#$bin/#g; s#/usr/bin/judgebridge#$bin/judgebridge#g" "$recipe" >"$dir/run"
	chmod +x "$dir/run"
	for input in $cases; do
		id=$(echo "${input#"$work/trip/data/"}" | tr / _)
		for kind in accepted cost garbage; do
			case $judge:$kind in
			*:accepted) want=accepted ;;
			*:cost | plainjudge:garbage) want=wrong ;;
			tripjudge:garbage) want=format ;;
			esac
			got=$(judged "$protocol" "$dir/run" "$input" "${input%.in}.ans" "$work/outputs/$id.$kind")
			judgings=$((judgings + 1))
			[ "$got" = "$want" ] || fail "$name ($protocol $judge) on $id, $kind output: $got, not $want"
		done
	done
done

echo "$judgings judgings of $count recipes on $(echo "$cases" | wc -l) test cases; $failures failed"
[ "$failures" = 0 ]
