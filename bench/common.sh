# Shared by the benchmark scripts: a release build of the judges and tools,
# in a build directory of its own (build/ is left to the install commands),
# and a fresh directory to work in. BENCH_DIR chooses the file system: the
# judges' files belong on the one a contest system's feedback directory is
# on, a disk, not a RAM file system. BEFORE names a bin directory of
# another build (an earlier one) for the scripts that measure it side by
# side. At the end every missed target is listed.
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps"
build="$top/build-bench"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DJUDGE_BENCH=ON >/dev/null
# Six jobs: the machine is shared with other builds.
cmake --build "$build" -j 6 >/dev/null
benchrun="$build/bench/benchrun"
launch="$build/bench/launch"
work=$(mktemp -d ${BENCH_DIR:+-p "$BENCH_DIR"})
BENCH_MISSES="$work/.misses"
export BENCH_MISSES
: > "$BENCH_MISSES"
missed() {
	if [ -s "$BENCH_MISSES" ]; then
		echo "== $(basename "$0"): targets NOT met:"
		sed 's/^/   /' "$BENCH_MISSES"
	else
		echo "== $(basename "$0"): every target met"
	fi
}
trap 'missed; rm -rf "$work"' EXIT
echo "== $(basename "$0") in $work: $(df -PT "$work" | awk 'NR == 2 { print $2 " on " $1 ", mounted on " $7 }')"
