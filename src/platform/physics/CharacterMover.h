#pragma once
// CharacterMover: an upright capsule moved by displacements. It slides
// along walls, climbs steps up to stepOffset, walks slopes up to slopeLimit,
// snaps down onto ground while walking and reports what it touched. It is
// built on convex sweeps, not on a simulated body: nothing pushes it.
// With root motion on, the animator's displacement goes through move() and
// the mover adds its own fall while it is off the ground.
#include <cstdint>

#include "platform/anim/RootMotionReceiver.h"
#include "platform/physics/Shape.h"

class btCollisionObject;

namespace quorvel {

enum CollisionFlags : int { CollisionNone = 0, CollisionSides = 1, CollisionAbove = 2, CollisionBelow = 4 };

class CharacterMover : public Shape, public RootMotionReceiver {
    QUORVEL_COMPONENT(CharacterMover, Shape)
public:
    float height = 2;             // total, caps included
    float radius = 0.5f;
    float slopeLimit = 45;        // degrees
    float stepOffset = 0.3f;      // metres
    float skinWidth = 0.02f;      // gap kept to surfaces
    float minMoveDistance = 0.0f;

    // Moves by `motion` (world space, metres) and returns the CollisionFlags of this move.
    int move(const Vec3& motion);
    // Puts the capsule at `position` (the object's position) at once, without sweeping.
    void teleport(const Vec3& position);

    bool isGrounded() const { return (flags_ & CollisionBelow) != 0; }
    int collisionFlags() const { return flags_; }
    // Displacement of the last move divided by the frame time.
    Vec3 velocity() const { return velocity_; }

    // Fall speeds are capped here (metres per second).
    static constexpr float kMaxFallSpeed = 50;
    // Root motion: the displacement through collide-and-slide plus the fall, which
    // grows by gravity while off the ground and restarts from 0 on landing.
    void takeRootMotion(const Vec3& displacement, float dt) override;
    float fallSpeed() const { return fallSpeed_; }
    // Convex sweeps made by every mover so far (benchmarks set a move beside the sweeps it makes).
    static std::uint64_t sweepCount();

    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    void appendTriangles(std::vector<Vec3>&) const override {}

private:
    struct Sweep {
        bool hit = false;
        float distance = 0;
        Vec3 normal{0};
        Vec3 point{0};
    };
    struct Attempt {
        Vec3 pos{0};
        int flags = 0;
        bool steep = false;
    };
    Sweep sweep(const Vec3& from, const Vec3& motion) const;
    Vec3 slide(Vec3 pos, Vec3 motion, int& flags, bool horizontal) const;
    Attempt attempt(const Vec3& start, const Vec3& horizontal, float vertical, float stepUp, bool snap) const;
    float halfHeight() const;
    bool walkable(const Vec3& n) const;
    bool standsOn(const Sweep& s, const Vec3& axis, float startFeet) const;
    Vec3 capsuleCenter() const;

    int flags_ = CollisionNone;
    const btCollisionObject* sweepSelf_ = nullptr;  // the capsule's Bullet object while a move runs
    Vec3 velocity_{0};
    float fallSpeed_ = 0;
};

}  // namespace quorvel
