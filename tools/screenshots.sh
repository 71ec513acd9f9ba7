#!/bin/sh
# Screenshots of every screen a player sees, at three window sizes, under Xvfb:
#     tools/screenshots.sh [BUILD_DIR] [OUT_DIR] [SIZES]
# BUILD_DIR holds the quorvel binary (default build/), OUT_DIR receives NAME_WxH.png
# (default build/screenshots), SIZES is a space-separated list (default
# "1280x720 720x1280 2400x1080"). Each screen is reached the way a player would:
# scripted presses (--input), the built-in bot (--bot) or a stored level (--set-pref),
# all on a fixed 1/30 s step (--dt) so a frame number means the same moment on any machine.
set -eu
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
OUT="${2:-build/screenshots}"
SIZES="${3:-1280x720 720x1280 2400x1080}"
BIN="$BUILD/quorvel"
[ -x "$BIN" ] || { echo "screenshots: no $BIN (build first)"; exit 1; }
command -v xvfb-run >/dev/null || { echo "screenshots: xvfb-run is missing (package xvfb)"; exit 1; }
mkdir -p "$OUT"
export SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY || true
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fail=0

# shot NAME SIZE FRAME ARGS...: one run, its PNG at frame FRAME.
shot() {
    name="$1"; size="$2"; frame="$3"; shift 3
    rm -f "$TMP/prefs.sqlite"*
    if QUORVEL_WINDOW_SIZE="$size" xvfb-run -a -s "-screen 0 2560x1440x24" "$BIN" --dt 0.0333333 \
        --prefs "$TMP/prefs.sqlite" --screenshot "$OUT/${name}_$size.png" --at-frame "$frame" "$@" \
        >"$TMP/out" 2>"$TMP/err"; then
        echo "$OUT/${name}_$size.png"
    else
        echo "screenshots: $name at $size failed:"; tail -3 "$TMP/err"; fail=1
    fi
}

# The last frame of a headless run with the same step: a bot run ends half a second after its
# outcome dialog shows, so a few frames before that the dialog is up.
last_frame() {
    rm -f "$TMP/prefs.sqlite"*
    "$BIN" --headless --dt 0.0333333 --prefs "$TMP/prefs.sqlite" --dump-state "$@" 2>/dev/null |
        grep -m1 '"frame"' | tr -dc 0-9
}

events() { printf '{ "events": [ %s ] }' "$1" >"$TMP/$2.json"; echo "$TMP/$2.json"; }

PLAY='{ "frame": 5, "press": { "op": "Play" } }'
GRID_C=$(events "$PLAY, { \"frame\": 8, \"press\": { \"op\": \"Mode\", \"arg\": 1 } }" challenge)
GRID_S=$(events "$PLAY, { \"frame\": 8, \"press\": { \"op\": \"Mode\", \"arg\": 2 } }" survival)
SHOP=$(events '{ "frame": 5, "press": { "path": "Canvas/MainMenuPanel/Shop" } }, { "frame": 8, "press": { "op": "RightFun" } }' shop)
# The objective dialog goes with OK, then the aim button is held.
SCOPE=$(events '{ "frame": 3, "press": { "op": "OkObjective" } }, { "frame": 10, "key": "Mouse1", "down": true }' scope)
OK=$(events '{ "frame": 3, "press": { "op": "OkObjective" } }' ok)
PROGRESS="--set-pref UnlockedLevelSurvival=6 --set-pref UnlockedLevelChallenge=3 --set-pref TotalEarning=1200"

LEVEL1="--scene GamePlaySurvival --set-pref LevelSurvival=1"
WIN=$(( $(last_frame $LEVEL1 --bot win) - 4 ))
FAIL=$(( $(last_frame $LEVEL1 --bot empty-magazine) - 4 ))

for size in $SIZES; do
    shot splash "$size" 10
    shot menu "$size" 30 --scene MainMenu $PROGRESS
    shot grid_challenge "$size" 30 --scene MainMenu --input "$GRID_C" $PROGRESS
    shot grid_survival "$size" 30 --scene MainMenu --input "$GRID_S" $PROGRESS
    shot shop "$size" 30 --scene MainMenu --input "$SHOP" $PROGRESS
    shot level1 "$size" 40 --scene GamePlaySurvival --set-pref LevelSurvival=1 --input "$OK"
    shot level20_scoped "$size" 60 --scene GamePlaySurvival --set-pref LevelSurvival=20 --input "$SCOPE"
    shot win "$size" "$WIN" $LEVEL1 --bot win
    shot fail "$size" "$FAIL" $LEVEL1 --bot empty-magazine
    shot armory "$size" 40 --scene GamePlayArmory --set-pref LevelSurvival=1 --input "$OK"
done
exit $fail
