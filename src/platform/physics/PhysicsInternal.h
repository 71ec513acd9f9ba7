#pragma once
// Inside the physics layer only: the Bullet objects and our bookkeeping per body.
#include <btBulletDynamicsCommon.h>

#include <utility>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/physics/Shape.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/StepWorld.h"
#include "platform/physics/VectorRows.h"

namespace quorvel {

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform poseOf(const SceneObject& o) { return btTransform(toBt(o.rotation()), toBt(o.position())); }

enum class BodyKind { Static, Kinematic, Dynamic };

// Broadphase groups: queries skip triggers from the proxy alone, without a trip to our entry.
inline constexpr int kGroupSolid = 1;
inline constexpr int kGroupTrigger = 2;

struct PhysicsWorld::Entry {
    std::uint32_t slot = 0;
    BodyKind kind = BodyKind::Static;
    bool trigger = false;
    bool rigid = false;  // this is a RigidBody's own body
    Ref<SceneObject> node;
    Ref<RigidBody> rigidbody;  // its own or (triggers) the one it follows
    std::vector<Ref<Shape>> colliders;  // by compound child index
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> children;
    std::unique_ptr<btCollisionObject> object;
    std::uint64_t version = 0;
    Vec3 builtScale{1};
    int layer = 0;
    // Settings last given to Bullet (fields may change under us).
    float mass = -1, drag = -1, angularDrag = -1;
    bool gravity = true, kinematic = false;
    int freeze = -1;
    // Motion before the last step: contacts report the speed of the impact, not after it.
    btVector3 preVelocity{0, 0, 0}, preAngular{0, 0, 0};

    btRigidBody* body() const { return btRigidBody::upcast(object.get()); }
};

// Pairs with a trigger of one simple shape on either side (spheres, boxes) are tested
// here without contact points: a trigger only needs to know that they touch.
struct TriggerDispatcher : btCollisionDispatcher {
    explicit TriggerDispatcher(btCollisionConfiguration* config);
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
    using Touch = std::pair<const btCollisionObject*, const btCollisionObject*>;
    std::vector<Touch> touching;  // this step's trigger pairs that touch
    std::vector<Touch> resting;   // pairs not tested (both asleep): they stay as they were
};

struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration config;
    TriggerDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    VectorRowSolver solver;
    StepWorld world{&dispatcher, &broadphase, &solver, &config};
    struct Filter : btOverlapFilterCallback {
        const PhysicsWorld* owner = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    } filter;
};

bool shapeFinite(const Vec3& v);

inline PhysicsWorld::Entry* entryOf(const btCollisionObject* o) {
    return o ? static_cast<PhysicsWorld::Entry*>(o->getUserPointer()) : nullptr;
}

}  // namespace quorvel
