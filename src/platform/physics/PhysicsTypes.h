#pragma once
// Plain data the physics layer hands out: contacts, query hits, force modes.
#include <cstdint>
#include <limits>

#include "platform/core/EnumNames.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace quorvel {

class Shape;
class RigidBody;
class SceneObject;

// How addForce/addTorque change the body (m = mass, dt = the 0.02 s step).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
template <>
struct EnumTraits<ForceMode> {
    static constexpr std::array entries{std::pair{ForceMode::Force, "Force"},
                                        std::pair{ForceMode::Acceleration, "Acceleration"},
                                        std::pair{ForceMode::Impulse, "Impulse"},
                                        std::pair{ForceMode::VelocityChange, "VelocityChange"}};
};

// Whether a query reports trigger colliders.
enum class QueryTriggers { Ignore, Collide };

// Layer 2 is skipped by queries that use the default mask.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr std::uint32_t kAllLayers = 0xffffffffu;
inline constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// One contact delivered to onCollisionBegin, seen from the receiving side:
// `collider` is the other collider, `thisShape` the receiver's own.
// Transient: valid only during the callback; keep Refs, not the struct.
struct Contact {
    Vec3 point{0};
    Vec3 normal{0};            // from the other collider towards this one
    Vec3 relativeVelocity{0};  // other minus this, at the contact point
    Shape* collider = nullptr;
    Shape* thisShape = nullptr;
    SceneObject* object = nullptr;  // the other collider's object
    RigidBody* rigidbody = nullptr; // the other collider's body, if any
};

// One query hit. The references read as empty once their targets are gone.
struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Ref<Shape> collider;
    Ref<SceneObject> object;
    Ref<RigidBody> rigidbody;
};

}  // namespace quorvel
