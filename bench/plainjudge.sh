#!/bin/sh
# plainjudge beside its floor: a program that must start diff -bBwq and
# leave a verdict costs at least a static launcher that starts diff with
# vfork on the same pair, waits for it and creates a verdict file
# (bench/launch). res.out is removed before every run on both sides
# (outside the timing), as a contest system judges in a fresh directory.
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

"$benchrun" 300 1.5 "plainjudge vs launcher of diff, 20-line pair" --fresh res.out -- \
	"$judge" small.ans small.out -- "$launch" --verdict res.out "$diff" -bBwq small.ans small.out
"$benchrun" 100 1.05 "plainjudge vs launcher of diff, $(($(wc -c < large.ans) / 1048576)) MiB pair" --fresh res.out -- \
	"$judge" large.ans large.out -- "$launch" --verdict res.out "$diff" -bBwq large.ans large.out
