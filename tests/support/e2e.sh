# The set-up the end-to-end and window scripts share; a script sources it with TESTS set to
# the tests folder:
#   TESTS="$(cd "$(dirname "$0")/.." && pwd)"; . "$TESTS/support/e2e.sh"
# It takes the binary from the script's first argument and gives BIN, HERE (the script's own
# folder), TMP (removed at exit), fail=0 and silent audio, then the helpers below. Each
# helper that finds a fault prints a "FAIL: ..." line and sets fail=1; `finish` exits with it.
set -u
BIN="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fail=0
export SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY || true

# in_window PROGRAM ARGS...: runs it on a private virtual X server.
in_window() { "$TESTS/window/run_under_xvfb.sh" "$@"; }

# shots_dir: OUT is where screenshots go, $QUORVEL_TEST_SHOTS when set so that they are kept.
shots_dir() {
    OUT="${QUORVEL_TEST_SHOTS:-$TMP}"
    mkdir -p "$OUT"
}

# ran WHAT CODE ERRFILE: the run exited 0 and wrote no "error:" line to ERRFILE.
ran() {
    [ "$2" = 0 ] || { echo "FAIL: $1: exit $2"; tail -20 "$3"; fail=1; }
    no_error_lines "$1" "$3"
}

# no_error_lines WHAT FILE: FILE holds no "error:" line.
no_error_lines() {
    if grep -q "error:" "$2"; then echo "FAIL: $1: error lines"; grep "error:" "$2" | head -20; fail=1; fi
}

# run_scene NAME SCENE FRAMES SEED [ARGS...]: the scene headless at --dt 0.02 on the assets in
# $FIX; the dump in $TMP/NAME.json, the log in NAME.log, the trace in NAME.trace, stderr in NAME.err.
run_scene() {
    name="$1"; scene="$2"; frames="$3"; seed="$4"; shift 4
    "$BIN" --headless --assets "$FIX" --scene "$scene" --frames "$frames" --dt 0.02 --seed "$seed" \
        --prefs "$TMP/p.sqlite" --log "$TMP/$name.log" --trace "$TMP/$name.trace" --dump-state "$@" \
        >"$TMP/$name.json" 2>"$TMP/$name.err"
    ran "$name" $? "$TMP/$name.err"
}

# expect NAME 'PYTHON CONDITIONS': every line holds on the run's dump, log and trace in $TMP
# (the names they can use are in tests/support/dump_expect.py).
expect() {
    python3 "$TESTS/support/dump_expect.py" "$TMP" "$1" "$2" || fail=1
}

# check_refusals DIR WANT...: --check passes the assets in $FIX and refuses those in DIR,
# saying each WANT (a fixed string) among its lines; the lines are in $TMP/rejects.out.
check_refusals() {
    rejects="$1"; shift
    "$BIN" --assets "$FIX" --check >"$TMP/check.out" 2>&1 || { echo "FAIL: --check of the fixtures"; cat "$TMP/check.out"; fail=1; }
    "$BIN" --assets "$rejects" --check >"$TMP/rejects.out" 2>&1 && { echo "FAIL: --check passed the rejects"; fail=1; }
    for want in "$@"; do
        grep -qF "$want" "$TMP/rejects.out" || { echo "FAIL: --check did not say: $want"; fail=1; }
    done
}

# finish WHAT: the script's end, "WHAT: all passed" when nothing failed.
finish() {
    [ "$fail" = 0 ] && echo "$1: all passed"
    exit "$fail"
}
