#!/bin/sh
# The CMS task's checker beside the bridge it is: check/checker (judgebridge
# with a trailer appended, as scripts/package-format cms makes it; it starts
# its own file again as tripjudge) against judgebridge --text utf8 cms
# tripjudge itself on the worked example in UTF-8, accepted and rejected. It
# copies and writes nothing. Then, without a target, a checker that carries
# tripjudge's file instead and copies it into a memory file each time.
set -eu
. "$(dirname "$0")/common.sh"
cd "$work"
for f in trip.in trip.ans trip-ok.out; do
	iconv -f CP866 -t UTF-8 "$top/examples/trip/$f" | tr -d '\r' >"$f"
done
printf '220\nA 5\n' >trip-wa.out
bin="$build/bin"
python3 - "$bin" <<'PY'
import struct, sys
bin_dir = sys.argv[1]
bridge, judge = [open("%s/%s" % (bin_dir, p), "rb").read() for p in ("judgebridge", "tripjudge")]
with open("checker", "wb") as f:
    f.write(bridge + struct.pack("<QQ", 0, 0) + b"TRIPCMS3")
with open("carrying", "wb") as f:
    f.write(bridge + judge + struct.pack("<QQ", len(judge), 0) + b"TRIPCMS2")
PY
chmod 755 checker carrying
./checker trip.in trip.ans trip-ok.out
for out in trip-ok.out trip-wa.out; do
	"$benchrun" 300 1.15 "CMS task checker vs judgebridge --text utf8 cms tripjudge, small test, $out" -- \
		./checker trip.in trip.ans "$out" -- \
		"$bin/judgebridge" --text utf8 cms tripjudge trip.in trip.ans "$out"
done
for out in trip-ok.out trip-wa.out; do
	"$benchrun" 300 0 "a checker carrying tripjudge's file vs judgebridge --text utf8 cms tripjudge, small test, $out" -- \
		./carrying trip.in trip.ans "$out" -- \
		"$bin/judgebridge" --text utf8 cms tripjudge trip.in trip.ans "$out"
done
