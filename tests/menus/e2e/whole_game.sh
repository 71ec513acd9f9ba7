#!/bin/sh
# The whole game in chained headless runs over one preference store: from the
# splash into the Survival grid, the bot wins levels 1 to 3, then the shop buys
# and confirms loadout 2 and the bot wins a level with it. The prefs at the end
# are the expected ones. (The bot plays the level a run starts in, so each
# level is a run of its own, entered through the grid.) The fourth opening of the
# menu offers the rate dialog, which the player closes before opening the shop.
TESTS="$(cd "$(dirname "$0")/../.." && pwd)"
. "$TESTS/support/e2e.sh"
run() {  # run NAME ARGS...
    name="$1"; shift
    "$BIN" --headless --seed 1 --prefs "$TMP/game.sqlite" "$@" 2>"$TMP/$name.log" >"$TMP/$name.out"
    code=$?
    [ "$code" = 0 ] || { echo "FAIL: $name: exit $code"; tail -5 "$TMP/$name.log"; fail=1; }
    if grep -q "^error: " "$TMP/$name.log"; then echo "FAIL: $name: error lines"; grep "^error: " "$TMP/$name.log"; fail=1; fi
}
for k in 1 2 3; do
    printf '{ "events": [ { "frame": 230, "press": { "op": "Play" } }, { "frame": 240, "press": { "op": "Mode", "arg": 2 } }, { "frame": 260, "press": { "op": "LoadLevel", "arg": "%s" } } ] }' "$k" >"$TMP/tap$k.json"
    run "grid$k" --scene Splash --frames 330 --input "$TMP/tap$k.json"
    run "level$k" --scene GamePlaySurvival --bot win --frames 20000
done
cat >"$TMP/shop.json" <<'JSON'
{ "events": [ { "frame": 225, "press": { "path": "Canvas/RateUsDialog/Panel/Later" } },
  { "frame": 230, "press": { "path": "Canvas/MainMenuPanel/Shop" } },
  { "frame": 240, "press": { "op": "RightFun" } }, { "frame": 250, "press": { "op": "GiveReward" } },
  { "frame": 260, "press": { "op": "NextBtnFun" } }, { "frame": 270, "press": { "op": "UnlockYesFun" } },
  { "frame": 280, "press": { "op": "NextBtnFun" } } ] }
JSON
run shop --scene Splash --frames 360 --input "$TMP/shop.json"
run play --scene GamePlay --bot win --frames 20000 --dump-prefs
for want in "1=1 0" "LevelSurvival=3" "UnlockedLevelSurvival=4" "TotalEarning=200" "Vehicle=2" "Vehicle1=1" \
    "Vehicle2=1" "texture=1" "wincount=4" "ShowRateDialog=5"; do
    grep -qxF -- "$want" "$TMP/play.out" || { echo "FAIL: end prefs: no $want"; cat "$TMP/play.out"; fail=1; }
done
exit $fail
