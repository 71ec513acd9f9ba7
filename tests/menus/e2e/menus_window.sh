#!/bin/sh
# Screenshots of the main menu, the Survival grid and the shop in a window
# (run under a virtual X server): each is written and is not one flat colour.
set -u
BIN="$1"; OUT="${2:-$(mktemp -d)}"
mkdir -p "$OUT"
fail=0
shot() {  # shot NAME EVENTS
    printf '{ "events": [ %s ] }' "$2" >"$OUT/$1.json"
    "$BIN" --scene MainMenu --prefs "$OUT/$1.sqlite" --set-pref UnlockedLevelSurvival=4 --set-pref TotalEarning=400 \
        --input "$OUT/$1.json" --screenshot "$OUT/$1.png" --at-frame 120 --frames 130 2>"$OUT/$1.log" >/dev/null
    python3 - "$OUT/$1.png" <<'PY' || { echo "FAIL: $1: no screenshot with content"; tail -5 "$OUT/$1.log"; fail=1; }
import sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
# Enough distinct compressed bytes that the picture is not a single colour.
sys.exit(0 if len(data) > 8000 else 1)
PY
}
shot menu ''
shot grid '{ "frame": 5, "press": { "op": "Play" } }, { "frame": 8, "press": { "op": "Mode", "arg": 2 } }'
shot shop '{ "frame": 5, "press": { "path": "Canvas/MainMenuPanel/Shop" } }, { "frame": 8, "press": { "op": "RightFun" } }'
# A phone-shaped portrait window: the menu fills it and its buttons are on screen.
QUORVEL_WINDOW_SIZE=720x1280 shot phone_menu ''
python3 "$(dirname "$0")/../../window/png_regions.py" "$OUT/phone_menu.png" distinct 4 \
    "0 0 720 1280 241 160 32 40 0.02" || { echo "FAIL: phone-shaped menu"; fail=1; }
python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); sys.exit(0 if struct.unpack(">II", d[16:24]) == (720, 1280) else 1)' \
    "$OUT/phone_menu.png" || { echo "FAIL: phone-shaped window size"; fail=1; }
exit $fail
