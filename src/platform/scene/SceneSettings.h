#pragma once
// The "settings" block of a scene file: lighting intensities and linear fog.
// The renderer applies them; headless runs keep them for the state dump.
#include <string>
#include <vector>

#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

namespace quorvel {

struct SceneSettings {
    float ambientIntensity = 1;
    float reflectionIntensity = 1;
    bool fogOn = false;
    float fogStart = 0;
    float fogEnd = 300;
    Colour fogColour{0.5f, 0.5f, 0.5f, 1};

    // Reads the block; every bad entry adds "<file>: settings.<key>: <reason>".
    // Omitted keys keep their defaults.
    static SceneSettings read(const Json& j, const std::string& file, std::vector<std::string>& errors);
    Json toJson() const;
};

}  // namespace quorvel
