#!/bin/sh
# Screenshots of the main menu, the Survival grid and the shop in a window
# (run under a virtual X server), each checked where the MainMenu scene's layout
# draws what that panel must show (tests/window/ui_regions.py).
set -u
BIN="$1"; OUT="${2:-$(mktemp -d)}"
mkdir -p "$OUT"
fail=0
REGIONS="$(dirname "$0")/../../window/ui_regions.py"
SCENE="$(dirname "$0")/../../../assets/scenes/MainMenu.json"
shot() {  # shot NAME EVENTS REGION...: the PNG of frame 120, checked where the layout draws REGIONs
    name="$1"; printf '{ "events": [ %s ] }' "$2" >"$OUT/$name.json"; shift 2
    # A fresh store: OUT outlives the run, and every fourth menu opening of one store shows the rate dialog.
    rm -f "$OUT/$name.sqlite" "$OUT/$name.sqlite-"*
    "$BIN" --scene MainMenu --prefs "$OUT/$name.sqlite" --set-pref UnlockedLevelSurvival=4 --set-pref TotalEarning=400 \
        --input "$OUT/$name.json" --screenshot "$OUT/$name.png" --at-frame 120 --frames 130 2>"$OUT/$name.log" >/dev/null
    # "switched": these panels start off in the file; each region is one the main menu does not
    # paint in that colour, so a press that opened nothing fails.
    python3 "$REGIONS" "$OUT/$name.png" "$SCENE" distinct 6 switched "$@" \
        || { echo "FAIL: $name: not the expected picture"; tail -5 "$OUT/$name.log"; fail=1; }
}
# A rounded face (lip and rim included) fills about 80% of its rectangle in its colour, less
# where a lock icon sits on it.
ORANGE="242 158 31"; INK="26 20 13"; WHITE="255 255 255"; LOCK="179 26 26"; SLATE="52 64 86"; GREEN="40 112 62"
M=Canvas/MainMenuPanel; G=Canvas/LevelSurvivalPanel; S=Canvas/VehicleSelectionPanel
shot menu '' "$M/Title $ORANGE 40 0.04" "$M/Play $ORANGE 40 0.65" "$M/Play/Label $INK 40 0.01"
# UnlockedLevelSurvival=4: levels 1 to 4 open (no lock drawn), 5 on locked.
shot grid '{ "frame": 5, "press": { "op": "Play" } }, { "frame": 8, "press": { "op": "Mode", "arg": 2 } }' \
    "$G/Title $WHITE 40 0.03" "$G/Level1 $ORANGE 40 0.65" "$G/Level1/Label $INK 40 0.004" \
    "$G/Level20 $ORANGE 40 0.6" "$G/Back $SLATE 30 0.65" \
    "$G/Level4/Lock $LOCK 40 <0.02" "$G/Level5/Lock $LOCK 40 0.5" "$G/Level20/Lock $LOCK 40 0.5"
# One step right: loadout 2 (Ranger, 500 coins) is locked with 400 coins, "<" now shown.
shot shop '{ "frame": 5, "press": { "path": "Canvas/MainMenuPanel/Shop" } }, { "frame": 8, "press": { "op": "RightFun" } }' \
    "$S/Name2 $WHITE 40 0.02" "$S/Stats2 $WHITE 40 0.02" "$S/BalancePlate/Balance $WHITE 40 0.018" \
    "$S/LockedImage $LOCK 40 0.5" "$S/Left $ORANGE 40 0.65" "$S/Right $ORANGE 40 0.65" "$S/Buy $ORANGE 40 0.65" \
    "$S/Reward $GREEN 30 0.65" "$S/Next $ORANGE 40 0.65"
# A phone-shaped portrait window: the menu fills it and its buttons are on screen.
QUORVEL_WINDOW_SIZE=720x1280 shot phone_menu '' "$M/Exit $SLATE 30 0.65" "$M/Play $ORANGE 40 0.65"
python3 "$(dirname "$0")/../../window/png_regions.py" "$OUT/phone_menu.png" distinct 4 \
    "0 0 720 1280 241 160 32 40 0.02" || { echo "FAIL: phone-shaped menu"; fail=1; }
python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); sys.exit(0 if struct.unpack(">II", d[16:24]) == (720, 1280) else 1)' \
    "$OUT/phone_menu.png" || { echo "FAIL: phone-shaped window size"; fail=1; }
exit $fail
