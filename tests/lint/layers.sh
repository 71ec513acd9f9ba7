#!/bin/sh
# The layering rules of docs/architecture.md, checked on the sources:
# game code reaches libraries only through the engine layer, and the engine
# layer never includes the game.
set -u
cd "$(dirname "$0")/../.."
status=0
game="src/progress src/play src/menus src/ads src/world src/render"
libs='#include *<(fmt|nlohmann|SDL|bullet|Bullet|btBullet|LinearMath|Detour|DetourCrowd|Recast|recast|box2d|sqlite3|CLI|stb_|tiny_gltf|imgui|epoxy|GL/|glm)'
existing=""
for d in $game; do [ -d "$d" ] && existing="$existing $d"; done
if [ -n "$existing" ]; then
    # shellcheck disable=SC2086
    if grep -rnE "$libs|\b(fmt|nlohmann)::" $existing; then
        echo "game code above uses a library directly; go through src/platform (e.g. platform/core/Format.h)" >&2
        status=1
    fi
fi
if grep -rnE '#include *"(progress|play|menus|ads|world|render|app)/' src/platform; then
    echo "the engine layer above includes game code" >&2
    status=1
fi
exit $status
