#!/bin/sh
# The menus in the real binary, headless from the splash, with scripted
# presses: log lines, prefs at exit, the state dump and the trace.
TESTS="$(cd "$(dirname "$0")/../.." && pwd)"
. "$TESTS/support/e2e.sh"
ASSETS="$2"

# script NAME 'EVENTS': writes $TMP/NAME.json from comma-separated event objects.
script() { printf '{ "events": [ %s ] }' "$2" >"$TMP/$1.json"; }
# run NAME FRAMES PREFS [ARGS...]: log, trace, stdout (prefs and state) in $TMP.
run() {
    name="$1"; frames="$2"; prefs="$3"; shift 3
    "$BIN" --headless --scene Splash --frames "$frames" --seed 1 --prefs "$TMP/$prefs.sqlite" \
        --trace "$TMP/$name.trace" --dump-prefs "$@" 2>"$TMP/$name.log" >"$TMP/$name.out"
    code=$?
    [ "$code" = 0 ] || { echo "FAIL: $name: exit $code"; cat "$TMP/$name.log"; fail=1; }
    if grep -q "^error: " "$TMP/$name.log"; then echo "FAIL: $name: error lines"; grep "^error: " "$TMP/$name.log"; fail=1; fi
}
pref() {  # pref NAME KEY=VALUE
    grep -qxF -- "$2" "$TMP/$1.out" || { echo "FAIL: $1: no pref $2"; grep '=' "$TMP/$1.out" | head -40; fail=1; }
}
nopref() { if grep -q "^$2=" "$TMP/$1.out"; then echo "FAIL: $1: pref $2 is set"; fail=1; fi; }
logged() {  # logged NAME LINE COUNT
    n=$(grep -cxF -- "$2" "$TMP/$1.log")
    [ "$n" = "$3" ] || { echo "FAIL: $1: '$2' logged $n times, not $3"; fail=1; }
}
traced() {  # traced NAME PATTERN (after the frame number)
    grep -qE "^[0-9]+ $2" "$TMP/$1.trace" || { echo "FAIL: $1: no trace '$2'"; grep -v ' sound ' "$TMP/$1.trace" | tail -20; fail=1; }
}
# active NAME PATH: the state dump has the object at PATH active in the hierarchy (or "false").
active() {
    python3 - "$TMP/$1.out" "$2" "${3:-true}" <<'PY' || { echo "FAIL: $1: $2 active is not ${3:-true}"; fail=1; }
import json, sys
text = open(sys.argv[1]).read()
state, _ = json.JSONDecoder().raw_decode(text[text.index("{"):])
want = sys.argv[3] == "true"
sys.exit(0 if any(o["path"] == sys.argv[2] and o["activeInHierarchy"] == want for o in state["objects"]) else 1)
PY
}
P='{ "frame": %d, "press": { "op": "%s" } }'
press() { printf "$P" "$1" "$2"; }
pressArg() { printf '{ "frame": %d, "press": { "op": "%s", "arg": %s } }' "$1" "$2" "$3"; }
pressPath() { printf '{ "frame": %d, "press": { "path": "%s" } }' "$1" "$2"; }

# Cold start: the menu 3.5 s after the splash, the top-right banner, the counter stored one higher.
run cold 260 cold
traced cold "scene load MainMenu"
frame=$(grep ' scene load MainMenu' "$TMP/cold.trace" | cut -d' ' -f1)
[ "$frame" -ge 205 ] && [ "$frame" -le 215 ] || { echo "FAIL: cold: menu at frame $frame, not about 3.5 s"; fail=1; }
traced cold "banner create .*position=TopRight"
pref cold "ShowRateDialog=2"
logged cold "IsSignIn False" 1

# The rate dialog on the fourth opening and never after rating.
for n in 1 2 3 4; do run "open$n" 240 rate --dump-state; done
active open3 "Canvas/RateUsDialog" false
active open4 "Canvas/RateUsDialog"
pref open4 "ShowRateDialog=5"
script rated "$(press 230 RateUsButton)"
run rated 240 rate --input "$TMP/rated.json"
pref rated "AlreadyRated=1"
traced rated "url .*details\?id=org.quorvel.game"
for n in 6 7 8 9; do run "after$n" 240 rate --dump-state; done
active after8 "Canvas/RateUsDialog" false
pref after9 "ShowRateDialog=10"

# Escape opens the exit dialog; Yes quits with exit 0 before the frame limit.
script exit '{ "frame": 230, "key": "Escape", "down": true }, { "frame": 232, "key": "Escape", "down": false }, '"$(press 240 ExitDialogYesButton)"
run exit 100000 exit --input "$TMP/exit.json"
traced exit "quit"

# A fresh install: Play, Survival, a locked tap, an unlocked tap into "GamePlaySurvival".
script survival "$(press 230 Play), $(pressArg 240 Mode 2), $(pressArg 250 LoadLevel '"3"'), $(press 255 OkButtonClick), $(pressArg 260 LoadLevel '"1"')"
run survival 320 survival --input "$TMP/survival.json"
traced survival "scene load GamePlaySurvival"
pref survival "UnlockedLevelSurvival=1"
pref survival "LevelSurvival=1"
pref survival "1=1 0"
logged survival "3" 1
logged survival "1" 1

# Challenge: the unlock button, then level 2 is the level played.
script challenge "$(press 230 Play), $(pressArg 240 Mode 1), $(press 250 unlocklevelbutton), $(pressArg 260 LoadLevel '"2"')"
run challenge 330 challenge --input "$TMP/challenge.json" --dump-state
traced challenge "scene load GamePlayChallenge"
pref challenge "UnlockedLevelChallenge=2"
pref challenge "LevelChallenge=2"
pref challenge "unlockleveladdChallenge=1"
logged challenge "WORKING WORKING WORKING" 1
python3 - "$TMP/challenge.out" <<'PY' || { echo "FAIL: challenge: the level played is not 2"; fail=1; }
import json, sys
text = open(sys.argv[1]).read()
state, _ = json.JSONDecoder().raw_decode(text[text.index("{"):])
lv = [c["fields"] for o in state["objects"] for c in o["components"] if c["type"] == "GamePlay"]
sys.exit(0 if lv and lv[0]["levelPrefs"] == 2 else 1)
PY

# Back from both grids: the main menu again, each return an enable that counts.
script back "$(press 230 Play), $(pressArg 240 Mode 2), $(press 250 BackButton), $(press 260 Play), $(pressArg 270 Mode 1), $(press 280 BackButton)"
run back 300 back --input "$TMP/back.json" --dump-state
active back "Canvas/MainMenuPanel"
active back "Canvas/LevelChallengePanel" false
active back "Canvas/LevelSurvivalPanel" false
active back "Canvas/ModeSelectionPanel" false
pref back "ShowRateDialog=4"

# The shop: browsing, too little, a reward, exactly enough after it, confirming into "GamePlay".
script shop "$(pressPath 230 Canvas/MainMenuPanel/Shop), $(press 235 RightFun), $(press 240 RightFun), $(press 245 LeftFun), $(press 250 NextBtnFun), $(press 255 CashOKBtnFun), $(press 260 GiveReward), $(press 265 NextBtnFun), $(press 270 UnlockYesFun), $(press 280 NextBtnFun)"
run shop 360 shop --input "$TMP/shop.json" --set-pref TotalEarning=-200 --set-pref LevelSurvival=1
traced shop "scene load GamePlay$"
pref shop "TotalEarning=0"
pref shop "Vehicle2=1"
pref shop "Vehicle=2"
pref shop "texture=1"
nopref shop "Vehicle3"
# One coin short of the price: the dialog refuses and nothing is paid.
script short "$(pressPath 230 Canvas/MainMenuPanel/Shop), $(press 240 RightFun), $(press 250 NextBtnFun)"
run short 280 short --input "$TMP/short.json" --set-pref TotalEarning=299 --dump-state
pref short "TotalEarning=299"
active short "Canvas/VehicleSelectionPanel/InsufficientCash"
active short "Canvas/VehicleSelectionPanel/UnlockDialog" false

# Sign-in refused is only logged; share goes through the chooser.
script social '{ "frame": 1, "services": { "signIn": "refuse" } }, '"$(press 230 OnAndroidTextSharingClick)"
run social 260 social --input "$TMP/social.json"
logged social "Authenticated False" 1
traced social "share .*Share Via"

# The texture ring on the board's own material: element 0 from 60 s after the menu's first frame,
# element 1 from 66 s. A --dt of 0.5 is capped at 1/3 s a frame, so 66 s are 198 frames after the
# frame that shows the menu; look one second either side.
board_texture() {  # board_texture NAME: the main texture of the board's material in the state dump
    python3 - "$TMP/$1.out" <<'PY'
import json, sys
text = open(sys.argv[1]).read()
state, _ = json.JSONDecoder().raw_decode(text[text.index("{"):])
board = [o for o in state["objects"] if o["path"] == "MenuStage/Board"][0]
drawer = [c for c in board["components"] if c["type"] == "MeshDrawer"][0]
print(drawer["fields"]["materialState"][0]["mainTexture"])
PY
}
run ringstart 30 ring --dt 0.5
menu=$(grep ' scene load MainMenu' "$TMP/ringstart.trace" | cut -d' ' -f1)
run ring65 $((menu + 195)) ring --dt 0.5 --dump-state
run ring67 $((menu + 201)) ring --dt 0.5 --dump-state
[ "$(board_texture ring65)" = "tex:Ring1" ] || { echo "FAIL: ring: not Ring1 at 65 s: $(board_texture ring65)"; fail=1; }
[ "$(board_texture ring67)" = "tex:Ring2" ] || { echo "FAIL: ring: not Ring2 at 67 s: $(board_texture ring67)"; fail=1; }

# Data checks: a grid longer than the level lists, a short shop list, a price of 0,
# a ring of seven textures and a store address the link rule refuses.
cp -r "$ASSETS" "$TMP/bad"
python3 - "$TMP/bad" <<'PY'
import json, sys
root = sys.argv[1]
p = root + "/scenes/MainMenu.json"
d = json.load(open(p))
def walk(objs):
    for o in objs:
        for c in o.get("components", []):
            if c["type"] == "LevelselectionChallenge": c["levelButton"].append(c["levelButton"][0])
            if c["type"] == "VehicleSelection": c["Vehicle5Price"] = 0; c["Car_Names"] = c["Car_Names"][:10]
            if c["type"] == "TextureManager": c["textures"] = c["textures"][:7]
        walk(o.get("children", []))
walk(d["objects"])
json.dump(d, open(p, "w"))
g = json.load(open(root + "/config/game.json"))
g["store"]["siblingPage"] = "file:///etc/passwd"
json.dump(g, open(root + "/config/game.json", "w"))
PY
"$BIN" --check --assets "$TMP/bad" >"$TMP/check.out" 2>&1
[ $? = 1 ] || { echo "FAIL: check: bad data not reported with exit 1"; fail=1; }
for what in "21 level buttons but level scene GamePlayChallenge has lists for 20 levels" \
    "Vehicle5Price must be at least 1, not 0" "Car_Names (10)" "holds 7 textures; the ring needs 8" \
    "refused by the link rule: file:///etc/passwd"; do
    grep -qF -- "$what" "$TMP/check.out" || { echo "FAIL: check: no error '$what'"; cat "$TMP/check.out"; fail=1; }
done

exit $fail
