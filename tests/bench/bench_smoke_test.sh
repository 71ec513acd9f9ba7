#!/bin/sh
# Runs one benchmark program once with the shortest measuring time, so a bench that no
# longer starts (a component type missing from its link, a scene that fails to load)
# fails here instead of on the next person who wants its figures:
#   bench_smoke_test.sh BINARY [--window]
# With --window the program needs a GL context: it runs under the virtual X server of
# the window tests, and is skipped (exit 77) when there is none.
set -eu
bin=$1
window=${2:-}
export SDL_AUDIODRIVER=dummy
run() {
    if [ "$window" = --window ]; then
        if ! command -v xvfb-run >/dev/null; then
            echo "SKIP: xvfb-run is missing (package xvfb), no GL context for $bin"
            exit 77
        fi
        "$(dirname "$0")/../window/run_under_xvfb.sh" "$@"
    else
        "$@"
    fi
}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
if ! run "$bin" --benchmark_min_time=0.0001 >"$out" 2>&1; then
    cat "$out"
    echo "FAIL: $bin exited with an error"
    exit 1
fi
cat "$out"
# A benchmark that called SkipWithError, or the engine reporting an error line, is a failure.
if grep -q -E "ERROR OCCURRED|^error:" "$out"; then
    echo "FAIL: $bin reported an error"
    exit 1
fi
if ! grep -q -E "(^|m)BM_" "$out"; then  # colour codes may come first
    echo "FAIL: $bin ran no benchmark"
    exit 1
fi
