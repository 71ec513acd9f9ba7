#!/bin/sh
# Builds the game and runs it (a window when a display is there, else a short headless demo).
set -eu
cd "$(dirname "$0")/.."
tools/deps.sh
# Ninja for fresh build folders; an existing folder keeps its generator.
generator() { [ -f "$1/CMakeCache.txt" ] || echo "-G Ninja"; }
cmake -S . -B build $(generator build) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target quorvel
exec build/quorvel "$@"
