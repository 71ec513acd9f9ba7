#pragma once
// For tests that hold our solver or world against the library's own: bodies made straight on
// the library, and bit-for-bit comparison of what a step leaves in them.
#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <memory>
#include <vector>

namespace quorvel::test {

inline bool sameBits(const btVector3& a, const btVector3& b) { return std::memcmp(&a, &b, 3 * sizeof(btScalar)) == 0; }
inline bool sameBits(btScalar a, btScalar b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Pose and velocities, bit for bit.
inline bool sameMotion(const btRigidBody& a, const btRigidBody& b) {
    const btTransform& pa = a.getWorldTransform();
    const btTransform& pb = b.getWorldTransform();
    bool same = sameBits(pa.getOrigin(), pb.getOrigin()) && sameBits(a.getLinearVelocity(), b.getLinearVelocity()) &&
                sameBits(a.getAngularVelocity(), b.getAngularVelocity());
    for (int r = 0; r < 3; ++r) same = same && sameBits(pa.getBasis()[r], pb.getBasis()[r]);
    return same;
}

// Owns the shapes and bodies it adds to a world; call removeFrom before the world goes.
struct LibraryBodies {
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    btRigidBody* add(btDynamicsWorld& world, std::unique_ptr<btCollisionShape> shape, float mass, const btVector3& at,
                     const btQuaternion& turn = btQuaternion::getIdentity()) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
        info.m_startWorldTransform = btTransform(turn, at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        shapes.push_back(std::move(shape));
        return bodies.back().get();
    }
    void removeFrom(btDynamicsWorld& world) {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
};

}  // namespace quorvel::test
