#!/bin/sh
# plainjudge beside diff -bBwq run directly on the same pair: the judge's
# cost on top of diff's own run is one process start.
set -eu
. "$(dirname "$0")/common.sh"
judge="$build/bin/plainjudge"
diff=$(command -v diff)
cd "$work"

i=1
while [ $i -le 20 ]; do echo "$i $((i * i)) $((i * 7 % 13))"; i=$((i + 1)); done > small.ans
cp small.ans small.out
# About 64 MiB of numbers in lines, matching.
awk 'BEGIN { for (i = 0; i < 4200000; i++) print i, i * 3 }' > large.ans
cp large.ans large.out

# A contest system judges in a fresh directory, so res.out is removed before
# each judge run (outside the timing). Cutting an existing res.out costs more
# on some file systems (ext4 writes out a truncated file's blocks at once):
# the last line shows that case, for information.
"$benchrun" 200 1.5 "plainjudge vs diff, 20-line pair" --fresh res.out -- "$judge" small.ans small.out -- "$diff" -bBwq small.ans small.out
"$benchrun" 100 1.05 "plainjudge vs diff, $(($(wc -c < large.ans) / 1048576)) MiB pair" --fresh res.out -- "$judge" large.ans large.out -- "$diff" -bBwq large.ans large.out
"$benchrun" 200 0 "20-line pair, res.out cut each run" -- "$judge" small.ans small.out -- "$diff" -bBwq small.ans small.out
"$benchrun" 200 0 "floor: a bare launcher running diff, 20-line pair" -- "$build/bench/launch" "$diff" -bBwq small.ans small.out -- "$diff" -bBwq small.ans small.out
