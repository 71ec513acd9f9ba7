/*
 * Registers the light's fields with their checks, and computes how much of its light reaches a
 * point from its enabled state, type, range and cone. Colour and intensity play no part in that
 * figure.
 */
#include "platform/gfx/Light.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Light)

void Light::describe(TypeBuilder<Light>& type) {
    type.field("lightType", &Light::type)  // "type" names the component in scene files
        .field("colour", &Light::colour)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle)
        .field("shadows", &Light::shadows)
        .check([](const Light& l, CheckContext& ctx) {
            if (l.intensity < 0) ctx.error("Light.intensity must not be negative");
            if (l.type != LightType::Directional && !(l.range > 0)) ctx.error("Light.range must be above 0");
            if (l.type == LightType::Spot && !(l.spotAngle > 0 && l.spotAngle < 180))
                ctx.error("Light.spotAngle must lie between 0 and 180");
        });
}

float Light::attenuationAt(const Vec3& point) const {
    if (!isActiveAndEnabled()) return 0;
    if (type == LightType::Directional) return 1;
    const Vec3 d = point - object().position();
    const float dist = glm::length(d);
    if (!(range > 0) || dist >= range) return 0;
    // Quadratic falloff: with range 10, a point 5 away has t = 0.5 and gets 1 - 0.25 = 0.75.
    const float t = dist / range;
    float a = std::clamp(1 - t * t, 0.f, 1.f);
    if (type == LightType::Spot && dist > 1e-6f) {
        const float cosAngle = glm::dot(d / dist, object().forward());
        // spotAngle is the full cone, so 30 admits points within 15 degrees of forward (cosine
        // about 0.966), and the edge is hard.
        if (cosAngle < std::cos(glm::radians(spotAngle * 0.5f))) return 0;
    }
    return a;
}

}  // namespace quorvel
