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

# The trace file is opened before the first frame; an unwritable one is a bad argument.
expect_code 0 "trace file" --headless --frames 2 --prefs "$TMP/p.sqlite" --trace "$TMP/trace"
[ -f "$TMP/trace" ] || { echo "FAIL: --trace creates its file"; fail=1; }
expect_code 2 "unwritable trace" --headless --frames 1 --prefs "$TMP/p.sqlite" --trace "$TMP/no/such/dir/trace"

exit $fail
