#pragma once
// A light: directional, point or spot, with colour, intensity and range.
// Enabled is the component's own flag.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace quorvel {

enum class LightType { Directional, Point, Spot };

template <>
struct EnumTraits<LightType> {
    static constexpr std::array entries{std::pair{LightType::Directional, "directional"},
                                        std::pair{LightType::Point, "point"}, std::pair{LightType::Spot, "spot"}};
};

class Light : public Component {
    QUORVEL_COMPONENT(Light, Component)
public:
    LightType type = LightType::Directional;
    Colour colour{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;       // point and spot
    float spotAngle = 30;   // full cone angle in degrees, spot only
    bool shadows = false;

    // How much of the light reaches `point` (0..1; directional lights are not attenuated).
    float attenuationAt(const Vec3& point) const;
};

}  // namespace quorvel
