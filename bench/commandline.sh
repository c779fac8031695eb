#!/bin/sh
# tripjudge's command-line scan on 8 arguments of 128 KiB each (the most one
# argument may hold), beside a static program given the same arguments that
# only starts (bench/launch --none), so that the kernel's copying of 1 MiB
# of arguments is in both sides. The words hold no
# blank, so the problem file's name is the first 79 bytes of the third one:
# no such file, and the judge stops with run-time error 2 right after the scan.
set -eu
. "$(dirname "$0")/common.sh"
cd "$work"
# benchrun is handed both commands at once: 2 MiB of arguments, beyond the
# default limit of a quarter of the stack limit.
ulimit -s 65536
word=$(head -c 131071 /dev/zero | tr '\0' 'x')
"$build/bin/tripjudge" "$word" "$word" "$word" "$word" "$word" "$word" "$word" "$word" >/dev/null || status=$?
echo "tripjudge on the long arguments: exit status ${status:-0} (2: no such problem file)"
"$benchrun" "${BENCH_RUNS:-20}" 2 "tripjudge, 8 x 128 KiB arguments vs a static start" -- \
	"$build/bin/tripjudge" "$word" "$word" "$word" "$word" "$word" "$word" "$word" "$word" -- \
	"$launch" --none "$word" "$word" "$word" "$word" "$word" "$word" "$word" "$word"
