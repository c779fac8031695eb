#!/bin/sh
# One skipLine over a 64 MiB single-line regular file beside cat of it.
set -eu
. "$(dirname "$0")/common.sh"
cd "$work"
head -c 67108864 /dev/zero | tr '\0' 'x' > line
"$benchrun" 20 2 "skipLine vs cat, 64 MiB one-line file" -- "$build/bench/skipline_bench" line -- cat line
