#!/bin/sh
# Drives the real binary through its command line: exit codes and dumps.
set -u
BIN="$1"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fail=0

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
expect_code 2 "bad set-pref" --headless --set-pref novalue
expect_code 2 "bad bot" --headless --bot fly

expect_code 0 "headless run with dump" --headless --frames 5 --dt 0.02 --prefs "$TMP/p.sqlite" \
    --set-pref LevelSurvival=3 --set-pref 1="1 0" --dump-prefs --seed 4 --log "$TMP/log"
printf '1=1 0\nLevelSurvival=3\n' >"$TMP/want"
cmp -s "$TMP/out" "$TMP/want" || { echo "FAIL: dump-prefs"; cat "$TMP/out"; fail=1; }
# The store keeps the values for the next run.
expect_code 0 "second run" --headless --frames 1 --prefs "$TMP/p.sqlite" --dump-prefs
cmp -s "$TMP/out" "$TMP/want" || { echo "FAIL: values kept between runs"; cat "$TMP/out"; fail=1; }

# Scripted input: a malformed timeline stops the run with exit 2; a bad key name is one error line.
printf '{ "events": [ { "frame": 0, "key": "R", "down": true } ] }' >"$TMP/bad.json"
expect_code 2 "malformed input file" --headless --frames 3 --prefs "$TMP/p.sqlite" --input "$TMP/bad.json"
grep -q "frame must be an integer" "$TMP/err" || { echo "FAIL: input file error names the event"; cat "$TMP/err"; fail=1; }
printf '{ "events": [ { "frame": 2, "key": "Warp", "down": true } ] }' >"$TMP/keys.json"
expect_code 0 "input file with an unknown key" --headless --frames 3 --prefs "$TMP/p.sqlite" --input "$TMP/keys.json"
grep -q "^error: input event 1 (frame 2): unknown key 'Warp'$" "$TMP/err" || { echo "FAIL: unknown key line"; cat "$TMP/err"; fail=1; }

exit $fail
