#!/bin/sh
# tripcheck and tripsolve on inputs far beyond any test: a 1 GiB file
# (sparse: its size is what matters, as it is refused unread), /dev/zero
# (read up to the bound of 1 MiB, then refused) and the worst file they do
# read, 1 MiB of empty lines (a fault on every line, 100 of them listed).
# The targets: memory a few megabytes whatever the input, and time beside
# /bin/true's for the refusals.
set -eu
. "$(dirname "$0")/common.sh"
cd "$work"
peakrss="$build/bench/peakrss"
truncate -s 1G big.in
awk 'BEGIN { for (i = 0; i < 524288; i++) printf "\r\n" }' > lines.in
for tool in tripcheck tripsolve; do
	for input in big.in /dev/zero lines.in; do
		"$peakrss" 32768 "$tool $input" "$build/bin/$tool" "$input"
	done
done
for tool in tripcheck tripsolve; do
	"$benchrun" 50 0 "$tool on a 1 GiB file vs /bin/true" -- "$build/bin/$tool" big.in -- /bin/true
	"$benchrun" 50 0 "$tool on /dev/zero vs /bin/true" -- "$build/bin/$tool" /dev/zero -- /bin/true
	"$benchrun" 20 0 "$tool on 1 MiB of empty lines vs /bin/true" -- "$build/bin/$tool" lines.in -- /bin/true
done
