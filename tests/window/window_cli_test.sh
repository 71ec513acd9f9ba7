#!/bin/sh
# The game binary in window mode: screenshots, exit codes, no display, no GL 3.3.
# Starts its own virtual X server for the window cases.
set -u
BIN="$1"
HERE=$(dirname "$0")
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fail=0
export SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY || true

run() {  # run WANT_CODE DESCRIPTION COMMAND...
    want="$1"; what="$2"; shift 2
    "$@" >"$TMP/out" 2>"$TMP/err"
    got=$?
    if [ "$got" != "$want" ]; then echo "FAIL: $what: exit $got, wanted $want"; cat "$TMP/err"; fail=1; fi
}
png_size() {  # width and height from the IHDR chunk
    python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"
}

# No display: one line, then the headless demo, exit 0.
run 0 "no display" env -u DISPLAY "$BIN" --frames 5 --prefs "$TMP/p.sqlite"
[ "$(grep -c '^warning: window: no display' "$TMP/err")" = 1 ] || { echo "FAIL: no-display line"; cat "$TMP/err"; fail=1; }

# A screenshot of frame 3 at the window's size, and the store committed at the end.
run 0 "screenshot" "$HERE/run_under_xvfb.sh" "$BIN" --screenshot "$TMP/shot.png" --at-frame 3 \
    --prefs "$TMP/p.sqlite" --set-pref Coins=12 --dump-prefs
[ "$(png_size "$TMP/shot.png" 2>/dev/null)" = "1280x720" ] || { echo "FAIL: screenshot size"; fail=1; }
grep -q '^Coins=12$' "$TMP/out" || { echo "FAIL: prefs after a window run"; cat "$TMP/out"; fail=1; }

# A window run that ends by --frames, and a screenshot that cannot be written.
run 0 "frames in a window" "$HERE/run_under_xvfb.sh" "$BIN" --frames 10 --prefs "$TMP/p.sqlite"
run 1 "unwritable screenshot" "$HERE/run_under_xvfb.sh" "$BIN" --screenshot "$TMP/no/such/dir/x.png" \
    --at-frame 2 --prefs "$TMP/p.sqlite"
grep -q '^error: screenshot: ' "$TMP/err" || { echo "FAIL: screenshot error line"; cat "$TMP/err"; fail=1; }

# The run ends before the screenshot's frame: an error, not a silent success.
run 1 "screenshot frame never reached" "$HERE/run_under_xvfb.sh" "$BIN" --frames 3 --screenshot "$TMP/late.png" \
    --at-frame 10 --prefs "$TMP/p.sqlite"
grep -q '^error: screenshot: the run ended at frame 3 before frame 10' "$TMP/err" || { echo "FAIL: late screenshot"; cat "$TMP/err"; fail=1; }

# A scene file drawn through the binary: the title band with its text, the red target on the
# green ground under the sky, each where it must be.
mkdir -p "$TMP/assets"
cp -r "$HERE/../../assets/." "$TMP/assets/"
cp -r "$HERE/fixture/." "$TMP/assets/"
run 0 "scene screenshot" "$HERE/run_under_xvfb.sh" "$BIN" --assets "$TMP/assets" --scene WindowCheck \
    --screenshot "$TMP/scene.png" --at-frame 3 --prefs "$TMP/p.sqlite"
python3 "$HERE/png_regions.py" "$TMP/scene.png" distinct 4 \
    "0 15 1280 105 0 0 153 10 0.6" "380 25 900 95 255 255 0 40 0.08" \
    "560 280 720 440 212 0 0 30 0.95" "0 620 1280 720 51 146 51 30 0.95" "0 150 300 300 135 178 224 12 0.95" \
    || { echo "FAIL: scene screenshot regions"; fail=1; }

# A skinned model drawn through the binary: the person of assets/models on the left held in the
# first pose of its cheer (the controller's state plays at speed 0, so real time does not matter),
# the same model on the right in its bind pose. The raised arm covers what is sky beside the still one's
# shoulder, and its shadow on the ground carries the arm too.
run 0 "model screenshot" "$HERE/run_under_xvfb.sh" "$BIN" --assets "$TMP/assets" --scene ModelCheck \
    --screenshot "$TMP/model.png" --at-frame 5 --prefs "$TMP/p.sqlite"
python3 "$HERE/png_regions.py" "$TMP/model.png" distinct 8 \
    "548 95 562 150 140 110 95 50 0.4" "836 80 856 150 135 178 224 12 0.95" \
    "470 250 530 300 31 68 143 30 0.8" "760 230 820 300 31 68 143 30 0.6" "650 472 700 484 10 31 10 12 0.35" \
    || { echo "FAIL: model screenshot regions"; fail=1; }

# The real level scene: sky above, sunlit ground below, the person (blue shirt, dark trousers) in the
# middle and level 1's target, the orange beside the head.
run 0 "level screenshot" "$HERE/run_under_xvfb.sh" "$BIN" --scene GamePlaySurvival --set-pref LevelSurvival=1 \
    --screenshot "$TMP/level.png" --at-frame 60 --prefs "$TMP/level.sqlite"
python3 "$HERE/png_regions.py" "$TMP/level.png" distinct 6 \
    "0 150 1280 330 135 178 224 12 0.95" "0 500 500 620 93 142 72 12 0.9" "628 400 652 440 41 40 47 20 0.6" \
    "630 360 650 390 40 68 137 25 0.5" "658 364 684 386 225 125 10 60 0.08" \
    || { echo "FAIL: level screenshot regions"; fail=1; }

# Aiming (the secondary button held): the scope view covers the sides, the view inside shows sky and ground.
printf '{ "events": [ { "frame": 30, "key": "Mouse1", "down": true } ] }' >"$TMP/aim.json"
run 0 "aiming screenshot" "$HERE/run_under_xvfb.sh" "$BIN" --scene GamePlaySurvival --set-pref LevelSurvival=1 \
    --input "$TMP/aim.json" --screenshot "$TMP/aim.png" --at-frame 90 --prefs "$TMP/aim.sqlite"
python3 "$HERE/png_regions.py" "$TMP/aim.png" \
    "0 200 250 500 0 0 0 10 0.95" "420 120 600 300 135 178 224 12 0.9" "420 420 600 600 93 142 72 14 0.9" \
    || { echo "FAIL: aiming screenshot regions"; fail=1; }

# The developer overlay from the first frame: its panel covers the sky at the top left, where the
# level screenshot above shows sky; the scene around it is drawn as before.
run 0 "overlay screenshot" "$HERE/run_under_xvfb.sh" "$BIN" --overlay --fps 240 --scene GamePlaySurvival \
    --set-pref LevelSurvival=1 --screenshot "$TMP/overlay.png" --at-frame 60 --prefs "$TMP/overlay.sqlite"
sky_share() {  # share of sky-blue pixels in x0 y0 x1 y1
    /usr/bin/python3 -c 'import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB"); x0, y0, x1, y1 = map(int, sys.argv[2:6])
px = [im.getpixel((x, y)) for x in range(x0, x1) for y in range(y0, y1)]
print("%.2f" % (sum(1 for p in px if abs(p[0] - 135) + abs(p[1] - 178) + abs(p[2] - 224) < 36) / len(px)))' "$@"
}
[ "$(sky_share "$TMP/level.png" 30 160 300 300)" = "1.00" ] || { echo "FAIL: sky where the panel goes"; fail=1; }
awk -v s="$(sky_share "$TMP/overlay.png" 30 160 300 300)" 'BEGIN { exit !(s < 0.2) }' \
    || { echo "FAIL: the overlay panel is not drawn"; fail=1; }
python3 "$HERE/png_regions.py" "$TMP/overlay.png" "500 150 1280 330 135 178 224 12 0.9" "0 500 500 620 93 142 72 12 0.9" \
    || { echo "FAIL: overlay screenshot: the scene around the panel"; fail=1; }

# A driver that cannot give GL 3.3: one clear line, exit 1.
run 1 "no GL 3.3" env MESA_GL_VERSION_OVERRIDE=3.0 "$HERE/run_under_xvfb.sh" "$BIN" --frames 3 --prefs "$TMP/p.sqlite"
grep -q '^error: window: no OpenGL 3.3 core context' "$TMP/err" || { echo "FAIL: no-GL line"; cat "$TMP/err"; fail=1; }

exit $fail
