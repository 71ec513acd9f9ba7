#!/bin/sh
# Builds and runs every test: the generated assets against their generators,
# the normal build with g++ (unit, end-to-end and window tests, benchmarks
# built), then the unit tests again built by clang-14 under ASan+UBSan, then
# the fuzz targets (tools/run-fuzz.sh: each FUZZ_SECONDS, side by side on the
# cores). Warnings are errors when CI=true (QUORVEL_WERROR).
set -eu
cd "$(dirname "$0")/.."
tools/deps.sh
WERROR=OFF
[ "${CI:-}" = "true" ] && WERROR=ON

echo "== generated assets"
tools/check-generated.sh
# Ninja for fresh build folders; an existing folder keeps its generator.
generator() { [ -f "$1/CMakeCache.txt" ] || echo "-G Ninja"; }
JOBS=$(nproc 2>/dev/null || echo 2)
export SDL_AUDIODRIVER=dummy

echo "== normal build"
# Line tables only (-g1): enough for stack traces, a fraction of the disk.
cmake -S . -B build $(generator build) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DQUORVEL_WERROR="$WERROR" >/dev/null
cmake --build build -j "$JOBS"
(cd build && ctest -j "$JOBS" --output-on-failure --timeout 600)

echo "== clang-14 sanitizer build (unit tests)"
# The second compiler and the sanitizers in one configuration: both kinds of
# fault show, for the price of one more build.
CC=clang-14 CXX=clang++-14 \
cmake -S . -B build-asan $(generator build-asan) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
      -DQUORVEL_SANITIZE=ON -DQUORVEL_WERROR="$WERROR" \
      -DQUORVEL_UNIT_TESTS_ONLY=ON -DQUORVEL_BENCH=OFF >/dev/null
cmake --build build-asan -j "$JOBS"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest -j "$JOBS" --output-on-failure -L unit --timeout 600)

if [ -x tools/run-fuzz.sh ]; then
    echo "== fuzzing (scene loader, store files, scripted input)"
    tools/run-fuzz.sh "${FUZZ_SECONDS:-60}"
fi
echo "== all tests passed"
