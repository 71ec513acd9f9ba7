#pragma once
// Minimal engine stand-ins (see README.md in this folder).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace quorvel {

class Camera : public Component {
    QUORVEL_COMPONENT(Camera, Component)
public:
    float fieldOfView = 60;
    void setFieldOfView(float f) { fieldOfView = f; }
};

class CharacterMover : public Component {
    QUORVEL_COMPONENT(CharacterMover, Component)
public:
    bool grounded = true;
    bool isGrounded() const { return grounded; }
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
    QUORVEL_COMPONENT(Rigidbody, Component)
public:
    float mass = 1;
    bool useGravity = true;
    bool isKinematic = false;
    Vec3 velocity{0};
    void addForce(const Vec3& f, ForceMode mode);
    void onPhysicsStep() override;

private:
    Vec3 pending_{0};  // acceleration for the next step
};

// Box or sphere collider (world bounds from the object's pose and scale).
class Collider : public Component {
    QUORVEL_COMPONENT(Collider, Component)
public:
    std::string shape = "box";  // "box" or "sphere"
    Vec3 center{0};
    Vec3 size{1};
    float radius = 0.5f;
    bool isTrigger = false;
    void onDisable() override;
    void onDestroy() override;
};

struct RayHit {
    Collider* collider = nullptr;
    float distance = 0;
    Vec3 point{0};
};
bool raycast(World& world, const Vec3& origin, const Vec3& direction, float range, RayHit& hit);

// Trigger enter/exit between trigger colliders and the others, each physics step.
class InterimPhysics final : public WorldSystem {
public:
    void physicsStep(World& world, double) override;
    void forget(Collider* c);

private:
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> touching_;
};

}  // namespace quorvel
