#!/bin/sh
# Drives the real binary through its command line: exit codes and dumps.
TESTS="$(cd "$(dirname "$0")/.." && pwd)"
. "$TESTS/support/e2e.sh"

expect_code() {  # expect_code CODE DESCRIPTION ARGS...
    want="$1"; what="$2"; shift 2
    "$BIN" "$@" >"$TMP/out" 2>"$TMP/err"
    got=$?
    if [ "$got" != "$want" ]; then
        echo "FAIL: $what: exit $got, wanted $want"; cat "$TMP/err"; fail=1
    fi
}

expect_code 0 "help" --help
grep -q -- "--headless" "$TMP/out" || { echo "FAIL: help lists --headless"; fail=1; }
expect_code 0 "version" --version
expect_code 2 "unknown flag" --no-such-flag
[ "$(wc -l <"$TMP/err")" -eq 1 ] || { echo "FAIL: bad arguments give one line"; cat "$TMP/err"; fail=1; }
expect_code 2 "bad dt" --headless --dt -1
expect_code 2 "bad frames" --headless --frames x
# Numbers out of range: exit 2 with one short line, never a wrapped or huge value.
for bad in -1 99999999999999999999999 2147483648 1e3 " 5"; do
    expect_code 2 "frames $bad" --headless --frames "$bad"
    [ "$(cat "$TMP/err")" = "error: --frames must be an integer from 0 to 2147483647" ] \
        || { echo "FAIL: frames $bad message"; cat "$TMP/err"; fail=1; }
done
for bad in -1 18446744073709551616 99999999999999999999999 0x10; do
    expect_code 2 "seed $bad" --headless --frames 1 --seed "$bad"
    [ "$(cat "$TMP/err")" = "error: --seed must be an integer from 0 to 18446744073709551615" ] \
        || { echo "FAIL: seed $bad message"; cat "$TMP/err"; fail=1; }
done
expect_code 0 "largest seed" --headless --frames 1 --prefs "$TMP/p.sqlite" --seed 18446744073709551615
expect_code 0 "no frames" --headless --frames 0 --prefs "$TMP/p.sqlite"
expect_code 2 "at-frame out of range" --at-frame 0 --screenshot "$TMP/s.png"
# How a headless run ends is said in the help and, without --frames, in its first line.
expect_code 0 "help" --help
grep -q -- "--headless.*until the game quits unless --frames" "$TMP/out" \
    || { echo "FAIL: help says how a headless run ends"; cat "$TMP/out"; fail=1; }
expect_code 2 "bad set-pref" --headless --set-pref novalue
expect_code 2 "bad bot" --headless --bot fly
expect_code 2 "fps of zero" --headless --fps 0
expect_code 2 "fps not a number" --headless --fps fast

expect_code 0 "headless run with dump" --headless --frames 5 --dt 0.02 --prefs "$TMP/p.sqlite" \
    --set-pref LevelSurvival=3 --set-pref 1="1 0" --dump-prefs --seed 4 --log "$TMP/log"
printf '1=1 0\nLevelSurvival=3\n' >"$TMP/want"
cmp -s "$TMP/out" "$TMP/want" || { echo "FAIL: dump-prefs"; cat "$TMP/out"; fail=1; }
# The store keeps the values for the next run.
expect_code 0 "second run" --headless --frames 1 --prefs "$TMP/p.sqlite" --dump-prefs
cmp -s "$TMP/out" "$TMP/want" || { echo "FAIL: values kept between runs"; cat "$TMP/out"; fail=1; }

# Assets: the built-in folder checks clean; a broken one lists every error and exits 1.
expect_code 0 "check of the built-in assets" --check
grep -q "^check: .* 0 errors$" "$TMP/out" || { echo "FAIL: check summary"; cat "$TMP/out"; fail=1; }
mkdir -p "$TMP/assets/scenes" "$TMP/assets/templates"
echo '{ "objects": [ { "name": "A", "components": [ { "type": "Nope" } ], "positon": [0, 0, 0] } ] }' \
    >"$TMP/assets/scenes/Bad.json"
echo '{ "name": ' >"$TMP/assets/templates/Cut.json"
expect_code 1 "check of broken assets" --check --assets "$TMP/assets"
[ "$(grep -c '^error: ' "$TMP/err")" -eq 3 ] || { echo "FAIL: every error listed"; cat "$TMP/err"; fail=1; }
grep -q '^error: scenes/Bad.json: A: components\[0\]: unknown component type "Nope"$' "$TMP/err" \
    || { echo "FAIL: error names file, object and component"; cat "$TMP/err"; fail=1; }
expect_code 2 "missing assets folder" --headless --assets "$TMP/no-such-folder"
# A folder that holds no scene (a wrong --assets) is not a clean check.
mkdir -p "$TMP/no-scenes"
expect_code 1 "check of a folder without scenes" --check --assets "$TMP/no-scenes"
grep -q "^error: .*no-scenes: no scene files (scenes/\*.json) to check$" "$TMP/err" \
    || { echo "FAIL: no-scenes line"; cat "$TMP/err"; fail=1; }

# Scenes: the splash by default, a named one, a missing one.
expect_code 0 "splash by default" --headless --frames 2 --prefs "$TMP/p.sqlite" --dump-state --trace "$TMP/trace"
grep -q '"scene": "Splash"' "$TMP/out" || { echo "FAIL: starts at the splash"; cat "$TMP/out"; fail=1; }
grep -q '"path": "Splash"' "$TMP/out" || { echo "FAIL: dump lists the splash objects"; cat "$TMP/out"; fail=1; }
grep -q '^0 scene load Splash$' "$TMP/trace" || { echo "FAIL: scene load traced"; cat "$TMP/trace"; fail=1; }
expect_code 1 "missing scene" --headless --frames 1 --prefs "$TMP/p.sqlite" --scene NoSuchScene
grep -q "scenes/NoSuchScene.json: no such file" "$TMP/err" || { echo "FAIL: missing scene named"; cat "$TMP/err"; fail=1; }

# Scripted input: a good timeline runs, a malformed one stops the run with exit 2.
echo '{ "events": [ { "frame": 1, "key": "Escape", "down": true } ] }' >"$TMP/in.json"
expect_code 0 "scripted input" --headless --frames 2 --prefs "$TMP/p.sqlite" --input "$TMP/in.json"
echo '{ "events": [ { "frame": 0, "key": "Escape", "down": true } ] }' >"$TMP/bad.json"
expect_code 2 "malformed scripted input" --headless --frames 2 --prefs "$TMP/p.sqlite" --input "$TMP/bad.json"
grep -q 'event 1: "frame" must be an integer from 1' "$TMP/err" || { echo "FAIL: bad event named"; cat "$TMP/err"; fail=1; }
# Outside text in a log line stays on its line and is clipped: a key name with a newline, a huge one.
long=$(head -c 100000 /dev/zero | tr '\0' 'k')
printf '{ "events": [ { "frame": 1, "key": "Esc\\nerror: forged line", "down": true },
  { "frame": 1, "key": "%s", "down": true } ] }' "$long" >"$TMP/odd.json"
expect_code 0 "odd key names" --headless --frames 2 --prefs "$TMP/p.sqlite" --input "$TMP/odd.json"
grep -qx "error: scripted input event 1 (frame 1): unknown key 'Esc\\\\nerror: forged line'" "$TMP/err" \
    && ! grep -q '^error: forged line' "$TMP/err" || { echo "FAIL: a newline in a name splits the line"; cat "$TMP/err"; fail=1; }
line=$(grep "^error: scripted input event 2" "$TMP/err")
[ "${#line}" -lt 300 ] && echo "$line" | grep -q "kkk\.\.\.'$" \
    || { echo "FAIL: a long name is clipped"; echo "$line" | head -c 400; fail=1; }
expect_code 2 "missing scripted input" --headless --frames 2 --prefs "$TMP/p.sqlite" --input "$TMP/none.json"

# The back key on the splash ends the run (no frame limit here), with the store committed;
# on the main menu it opens the exit dialog and the run goes on.
echo '{ "events": [ { "frame": 5, "key": "Escape", "down": true } ] }' >"$TMP/back.json"
if timeout 60 "$BIN" --headless --prefs "$TMP/back.sqlite" --set-pref Kept=7 --input "$TMP/back.json" \
        --trace "$TMP/trace" >/dev/null 2>"$TMP/err"; then
    grep -q '^5 quit exit 0$' "$TMP/trace" || { echo "FAIL: back key on the splash quits at its frame"; cat "$TMP/trace"; fail=1; }
    head -1 "$TMP/err" | grep -q '^warning: no --frames given: this run ends only when the game quits' \
        || { echo "FAIL: first line says how the run ends"; head -3 "$TMP/err"; fail=1; }
    "$BIN" --headless --frames 1 --prefs "$TMP/back.sqlite" --dump-prefs 2>/dev/null | grep -q '^Kept=7$' \
        || { echo "FAIL: store committed after the back key"; fail=1; }
else
    echo "FAIL: back key on the splash: the run did not end with 0"; tail -3 "$TMP/err"; fail=1
fi
expect_code 0 "back key on the main menu" --headless --frames 20 --scene MainMenu --prefs "$TMP/p.sqlite" \
    --input "$TMP/back.json" --trace "$TMP/trace"
! grep -q ' quit ' "$TMP/trace" || { echo "FAIL: the back key on the main menu does not quit"; cat "$TMP/trace"; fail=1; }

# The trace file is opened before the first frame; an unwritable one is a bad argument.
expect_code 0 "trace file" --headless --frames 2 --prefs "$TMP/p.sqlite" --trace "$TMP/trace"
[ -f "$TMP/trace" ] || { echo "FAIL: --trace creates its file"; fail=1; }
expect_code 2 "unwritable trace" --headless --frames 1 --prefs "$TMP/p.sqlite" --trace "$TMP/no/such/dir/trace"

# Service settings from the script reach the services on their frame and are traced.
echo '{ "events": [ { "frame": 2, "services": { "video.ready": false } } ] }' >"$TMP/svc.json"
expect_code 0 "scripted services" --headless --frames 3 --prefs "$TMP/p.sqlite" --input "$TMP/svc.json" --trace "$TMP/trace"
grep -q '^2 services video.ready=false$' "$TMP/trace" || { echo "FAIL: services entry applied"; cat "$TMP/trace"; fail=1; }

# No display: one line, then the demo in which the bot wins Survival level 1; the store is untouched.
(unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER; "$BIN" --prefs "$TMP/demo.sqlite" >"$TMP/out" 2>"$TMP/err")
[ $? -eq 0 ] || { echo "FAIL: demo exit code"; cat "$TMP/err"; fail=1; }
[ "$(grep -c "no display" "$TMP/err")" -eq 1 ] || { echo "FAIL: no-display line"; cat "$TMP/err"; fail=1; }
grep -q "^Mission Complete$" "$TMP/err" || { echo "FAIL: demo wins"; cat "$TMP/err"; fail=1; }
"$BIN" --headless --frames 1 --prefs "$TMP/demo.sqlite" --dump-prefs >"$TMP/out" 2>/dev/null
[ ! -s "$TMP/out" ] || { echo "FAIL: the demo left progress in the store"; cat "$TMP/out"; fail=1; }

exit $fail
