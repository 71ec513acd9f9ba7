#!/bin/sh
# Installs the Debian packages the build and the tests need, or prints the
# exact apt-get line when not root. Exits 1 if something is still missing.
set -eu
PACKAGES="cmake ninja-build g++ pkg-config libbullet-dev librecast-dev libbox2d-dev libglm-dev
nlohmann-json3-dev libsqlite3-dev libfmt-dev libcli11-dev libsdl2-dev libsdl2-mixer-dev
libsdl2-ttf-dev libepoxy-dev libstb-dev xvfb xauth libgl1-mesa-dri fonts-dejavu-core
libgtest-dev libgmock-dev libbenchmark-dev clang-14 libfuzzer-14-dev libclang-rt-14-dev
python3-numpy python3-pil"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "installing:$missing" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq $missing >/dev/null
else
    echo "missing packages; run as root:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y$missing" >&2
    exit 1
fi
