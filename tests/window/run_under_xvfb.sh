#!/bin/sh
# Runs a window test program on a private virtual X server with silent audio,
# so CI needs no display and no sound card. The X authority file lives in a
# folder of ours: xvfb-run's own temporary folder can fail its clean-up under a
# loaded machine (exit 5 after a good run), which would turn a pass into a fail.
set -eu
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (package xvfb)"; exit 1; }
export SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY || true
auth_dir=$(mktemp -d)
: >"$auth_dir/Xauthority"
set +e
xvfb-run -a -f "$auth_dir/Xauthority" -s "-screen 0 1280x720x24" "$@"
status=$?
rm -rf "$auth_dir"
exit $status
