#pragma once
// CharacterMover: an upright capsule moved by displacements. It slides
// along walls, climbs steps up to stepOffset, walks slopes up to slopeLimit,
// snaps down onto ground while walking and reports what it touched. It is
// built on convex sweeps, not on a simulated body: nothing pushes it.
#include "platform/physics/Shape.h"

namespace quorvel {

enum CollisionFlags : int { CollisionNone = 0, CollisionSides = 1, CollisionAbove = 2, CollisionBelow = 4 };

class CharacterMover : public Shape {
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
    Vec3 velocity_{0};
};

}  // namespace quorvel
