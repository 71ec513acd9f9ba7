#!/bin/sh
# The game binary in window mode: screenshots, exit codes, no display, no GL 3.3.
# Starts its own virtual X server for the window cases.
TESTS="$(cd "$(dirname "$0")/.." && pwd)"
. "$TESTS/support/e2e.sh"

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
    "470 250 530 300 31 68 143 30 0.8" "760 230 820 300 31 68 143 30 0.6" "640 465 710 490 20 50 20 45 0.35" \
    || { echo "FAIL: model screenshot regions"; fail=1; }

# The real level scene: sky above, grass below, the person (blue shirt, dark trousers) a little left
# of the middle (the view starts turned off them) and level 1's target, the orange in their hand.
run 0 "level screenshot" "$HERE/run_under_xvfb.sh" "$BIN" --scene GamePlaySurvival --set-pref LevelSurvival=1 \
    --screenshot "$TMP/level.png" --at-frame 60 --prefs "$TMP/level.sqlite"
python3 "$HERE/png_regions.py" "$TMP/level.png" distinct 6 \
    "300 120 1100 300 129 179 230 40 0.9" "0 500 500 620 76 131 38 40 0.85" "556 370 570 396 37 69 114 40 0.5" \
    "556 405 562 430 30 32 55 30 0.45" "591 372 600 382 210 125 20 60 0.4" \
    || { echo "FAIL: level screenshot regions"; fail=1; }

# Aiming (the secondary button held): the scope view covers the sides (below the HUD's plates), the
# view inside shows sky and grass.
printf '{ "events": [ { "frame": 30, "key": "Mouse1", "down": true } ] }' >"$TMP/aim.json"
run 0 "aiming screenshot" "$HERE/run_under_xvfb.sh" "$BIN" --scene GamePlaySurvival --set-pref LevelSurvival=1 \
    --input "$TMP/aim.json" --screenshot "$TMP/aim.png" --at-frame 90 --prefs "$TMP/aim.sqlite"
python3 "$HERE/png_regions.py" "$TMP/aim.png" \
    "0 260 250 500 0 0 0 10 0.95" "480 150 620 300 132 182 231 30 0.9" "480 420 620 600 73 125 37 45 0.8" \
    || { echo "FAIL: aiming screenshot regions"; fail=1; }

# A window run that ends while sounds play (the bot quits as the failure jingle starts): the sound
# device must still be open when the mixer stops its channels, exit 0, no crash.
run 0 "window run ending with sounds playing" "$HERE/run_under_xvfb.sh" "$BIN" --scene GamePlaySurvival \
    --set-pref LevelSurvival=1 --bot empty-magazine --dt 0.0333333 --prefs "$TMP/sound.sqlite"
# The developer overlay from the first frame: its panel covers the sky at the top left, where the
# level screenshot above shows sky; the scene around it is drawn as before.
run 0 "overlay screenshot" "$HERE/run_under_xvfb.sh" "$BIN" --overlay --fps 240 --scene GamePlaySurvival \
    --set-pref LevelSurvival=1 --screenshot "$TMP/overlay.png" --at-frame 60 --prefs "$TMP/overlay.sqlite"
same_share() {  # share of pixels of x0 y0 x1 y1 that two screenshots have alike
    /usr/bin/python3 -c 'import sys
from PIL import Image
a = Image.open(sys.argv[1]).convert("RGB"); b = Image.open(sys.argv[2]).convert("RGB")
x0, y0, x1, y1 = map(int, sys.argv[3:7])
pairs = [(a.getpixel((x, y)), b.getpixel((x, y))) for x in range(x0, x1) for y in range(y0, y1)]
print("%.2f" % (sum(1 for p, q in pairs if sum(abs(u - v) for u, v in zip(p, q)) < 30) / len(pairs)))' "$@"
}
# Under the panel the picture changes; beside it (sky, grass) it is the level's as before.
awk -v s="$(same_share "$TMP/level.png" "$TMP/overlay.png" 30 160 300 300)" 'BEGIN { exit !(s < 0.4) }' \
    || { echo "FAIL: the overlay panel is not drawn"; fail=1; }
awk -v a="$(same_share "$TMP/level.png" "$TMP/overlay.png" 700 120 1100 300)" \
    -v b="$(same_share "$TMP/level.png" "$TMP/overlay.png" 0 500 400 620)" 'BEGIN { exit !(a > 0.9 && b > 0.9) }' \
    || { echo "FAIL: overlay screenshot: the scene around the panel"; fail=1; }

# A driver that cannot give GL 3.3: one clear line, exit 1.
run 1 "no GL 3.3" env MESA_GL_VERSION_OVERRIDE=3.0 "$HERE/run_under_xvfb.sh" "$BIN" --frames 3 --prefs "$TMP/p.sqlite"
grep -q '^error: window: no OpenGL 3.3 core context' "$TMP/err" || { echo "FAIL: no-GL line"; cat "$TMP/err"; fail=1; }

exit $fail
