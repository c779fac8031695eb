#!/bin/sh
# The CMS task's checker beside the bridge it is: check/checker (judgebridge
# with tripjudge and a trailer appended, as scripts/package-format cms makes
# it) against judgebridge --text utf8 cms tripjudge itself on the worked
# example in UTF-8, accepted and rejected. The checker's own cost is
# copying tripjudge into a memory file; it writes no file.
set -eu
. "$(dirname "$0")/common.sh"
cd "$work"
for f in trip.in trip.ans trip-ok.out; do
	iconv -f CP866 -t UTF-8 "$top/examples/trip/$f" | tr -d '\r' >"$f"
done
printf '220\nA 5\n' >trip-wa.out
bin="$build/bin"
python3 - "$bin" checker <<'PY'
import struct, sys
bin_dir, out = sys.argv[1], sys.argv[2]
parts = [open("%s/%s" % (bin_dir, p), "rb").read() for p in ("judgebridge", "tripjudge")]
with open(out, "wb") as f:
    f.write(b"".join(parts) + struct.pack("<QQ", len(parts[1]), 0) + b"TRIPCMS2")
PY
chmod 755 checker
./checker trip.in trip.ans trip-ok.out
for out in trip-ok.out trip-wa.out; do
	"$benchrun" 300 1.15 "CMS task checker vs judgebridge --text utf8 cms tripjudge, small test, $out" -- \
		./checker trip.in trip.ans "$out" -- \
		"$bin/judgebridge" --text utf8 cms tripjudge trip.in trip.ans "$out"
done
