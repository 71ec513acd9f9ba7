#!/bin/sh
# Runs a window test program on a private virtual X server with silent audio,
# so CI needs no display and no sound card.
set -eu
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (package xvfb)"; exit 1; }
export SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY || true
exec xvfb-run -a -s "-screen 0 1280x720x24" "$@"
