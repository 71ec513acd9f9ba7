#pragma once
// Per-scene render settings: ambient and reflection intensity and linear fog.
// The scene loader fills them from a scene file's "settings"; game code may
// change them at run time; the state dump writes them at the top level.
#include <string>

#include "platform/core/FieldCodec.h"
#include "platform/core/World.h"

namespace quorvel {

struct Fog {
    bool on = false;
    float start = 0;
    float end = 300;
    Colour colour{0.5f, 0.5f, 0.5f, 1};
};

class SceneSettings final : public WorldSystem {
public:
    static SceneSettings& of(World& world) { return world.system<SceneSettings>(); }

    float ambientIntensity = 1;
    float reflectionIntensity = 1;
    Colour ambientColour{0.2f, 0.2f, 0.2f, 1};
    Fog fog;

    // Reads the "settings" object; every bad field gives one line in `errors`
    // and keeps its value. Absent fields keep theirs too.
    bool fromJson(const Json& j, std::vector<std::string>& errors);
    Json toJson() const;
    void reset() { *this = SceneSettings(); }
    // Linear fog factor at `distance`: 0 = no fog, 1 = all fog colour.
    float fogAmount(float distance) const;
};

}  // namespace quorvel
