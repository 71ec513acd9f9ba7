#!/bin/sh
# Builds the scene-loader fuzz target with clang-14 in build-fuzz/ and runs it
# for N seconds (default 60) on a corpus seeded from the real scenes and templates.
# Usage: tools/run-fuzz.sh [SECONDS]
set -eu
SECONDS_TO_RUN="${1:-60}"
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build-fuzz"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
    -DQUORVEL_FUZZ=ON -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target scene_loader_fuzz
CORPUS="$BUILD/corpus"
mkdir -p "$CORPUS"
cp "$ROOT"/assets/scenes/*.json "$CORPUS"/ 2>/dev/null || true
cp "$ROOT"/assets/templates/*.json "$CORPUS"/ 2>/dev/null || true
cp "$ROOT"/tests/fuzz/seeds/*.json "$CORPUS"/
# Findings (crash-*, timeout-*) land in build-fuzz/; any of them fails the run.
cd "$BUILD"
./tests/fuzz/scene_loader_fuzz -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 "$CORPUS"
