# Shared by the benchmark scripts: a release build of the judges and tools,
# in a build directory of its own (build/ is left to the install commands).
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps"
build="$top/build-bench"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DJUDGE_BENCH=ON >/dev/null
cmake --build "$build" -j 6 >/dev/null
benchrun="$build/bench/benchrun"
work=$(mktemp -d ${BENCH_DIR:+-p "$BENCH_DIR"})
trap 'rm -rf "$work"' EXIT
