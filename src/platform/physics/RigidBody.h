#pragma once
// RigidBody: makes its object a moving body. Shapes on the object and its
// children (down to the next RigidBody) form one compound body whose origin is
// the object's origin. Fields may be changed at any time; the next step applies them.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

class btRigidBody;

namespace quorvel {

class RigidBody : public Component {
    QUORVEL_COMPONENT(RigidBody, Component)
public:
    float mass = 1;          // kg; must be positive and finite
    float drag = 0;          // linear: v *= 1 / (1 + drag * dt) per step
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;  // moved by its node (or movePosition), pushes others, ignores forces
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // radians per second
    void setAngularVelocity(const Vec3& w);

    // Force: v += F/m*dt over the next step; Acceleration: v += a*dt;
    // Impulse: v += J/m now; VelocityChange: v += dv now (same for torques with inertia).
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // A push away from `position`, falling off linearly to zero at `radius`;
    // `upwardsModifier` lowers the apparent centre so bodies are lifted.
    void addExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);
    // Moves the body (kinematic: at the next step, sweeping others along).
    void movePosition(const Vec3& p);
    void moveRotation(const Quat& q);

    void sleep();
    void wakeUp();
    bool isSleeping() const;

    void setMass(float m);

    // Engine side: the Bullet body, or null while it is not in the world.
    btRigidBody* body() const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    bool check(const char* op, const Vec3& v) const;
    std::uint32_t entry_ = 0;
    Vec3 pendingAccel_{0};         // Acceleration-mode force for the next step
    Vec3 pendingAngularAccel_{0};
};

}  // namespace quorvel
