#!/bin/sh
# plainjudge beside diff -bBwq run directly on the same pair: the judge's
# cost on top of diff's own run is one process start.
set -eu
. "$(dirname "$0")/common.sh"
judge="$build/plainjudge/plainjudge"
diff=$(command -v diff)
cd "$work"

i=1
while [ $i -le 20 ]; do echo "$i $((i * i)) $((i * 7 % 13))"; i=$((i + 1)); done > small.ans
cp small.ans small.out
# About 64 MiB of numbers in lines, matching.
awk 'BEGIN { for (i = 0; i < 4200000; i++) print i, i * 3 }' > large.ans
cp large.ans large.out

"$benchrun" 200 1.5 "plainjudge vs diff, 20-line pair" -- "$judge" small.ans small.out -- "$diff" -bBwq small.ans small.out
"$benchrun" 100 1.05 "plainjudge vs diff, $(($(wc -c < large.ans) / 1048576)) MiB pair" -- "$judge" large.ans large.out -- "$diff" -bBwq large.ans large.out
