#pragma once
// PhysicsWorld: the Bullet world behind the colliders and bodies of one World.
// It steps at step 3 of the frame (0.02 s), keeps node and body poses in step
// both ways, and delivers trigger and collision callbacks after each step,
// never from inside Bullet.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/PairTable.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/SlotPool.h"

class btCollisionWorld;
class btCollisionObject;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btManifoldPoint;


namespace quorvel {

class Shape;
class RigidBody;
class CharacterMover;
class Joint;

class PhysicsWorld final : public WorldSystem {
public:
    // The world's physics (created on first use together with the tap system,
    // after the input system so taps see this frame's pointer).
    static PhysicsWorld& of(World& world);

    PhysicsWorld();
    ~PhysicsWorld() override;

    void setGravity(const Vec3& g);
    Vec3 gravity() const { return gravity_; }

    // Layer collision matrix (all layers collide by default).
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;
    std::uint32_t collisionMaskOf(int layer) const;

    // Queries. `direction` need not be unit length but must not be zero; hits on
    // colliders whose layer is not in `layerMask` are skipped, triggers unless
    // asked for, and a ray that starts inside a collider does not report it.
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                      std::uint32_t layerMask = kDefaultRaycastLayers,
                                      QueryTriggers triggers = QueryTriggers::Ignore);
    // Every hit, nearest first.
    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                       std::uint32_t layerMask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore);
    std::optional<RaycastHit> linecast(const Vec3& from, const Vec3& to,
                                       std::uint32_t layerMask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore);
    // A sphere swept along the ray; colliders it overlaps at the start are not reported.
    std::optional<RaycastHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                         float maxDistance = kInfinity,
                                         std::uint32_t layerMask = kDefaultRaycastLayers,
                                         QueryTriggers triggers = QueryTriggers::Ignore);
    std::vector<Shape*> overlapSphere(const Vec3& center, float radius, std::uint32_t layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Ignore);

    // Brings bodies up to date with added/removed components and moved nodes
    // (queries and steps do this themselves).
    void sync();

    // Engine side: components register while they are active and enabled.
    void addShape(Shape& c);
    void removeShape(Shape& c);
    void addRigidBody(RigidBody& rb);
    void removeRigidBody(RigidBody& rb);
    void addJoint(Joint& j);
    void removeJoint(Joint& j);
    btRigidBody* bodyOf(const RigidBody& rb);
    btCollisionObject* objectOf(const Shape& c);
    btCollisionWorld& collisionWorld();
    // The collider behind a hit on `object` (child shape `childIndex` of a compound).
    Shape* colliderAt(const btCollisionObject* object, int childIndex) const;
    // The mover's body was moved by the mover itself: keep node and body in step.
    void moved(Shape& c);
    // The same, told whether every pose was in step before the move: then a mover whose
    // node has no children leaves it so, and the next query or sweep need not look at every body.
    void moved(Shape& c, bool wasInSync);
    bool posesInSync() const;
    std::size_t bodyCount() const;

    // Wall time spent in steps: inside the physics library, and in the whole step with our
    // bookkeeping (syncing poses in and out, contacts, callbacks).
    struct StepTimes {
        std::uint64_t steps = 0;
        double librarySeconds = 0;
        double totalSeconds = 0;
    };
    const StepTimes& stepTimes() const { return stepTimes_; }

    void physicsStep(World& world, double dt) override;
    void objectDestroyed(World& world, SceneObject& object) override;

    struct Entry;

private:
    Entry* entry(std::uint32_t slot) const;
    std::uint32_t allocate();
    void destroyEntry(std::uint32_t slot);
    void buildShapeEntry(Shape& c);
    void buildRigidEntry(RigidBody& rb);
    void rebuildDirty();
    void buildJoints();
    void releaseJoint(Joint& j);
    void syncPoses();
    void applyBodySettings(Entry& e, RigidBody& rb, bool force);
    void teleport(Entry& e, SceneObject& node);
    static bool poseUsable(SceneObject& node);
    void writeBack();
    void writePose(Entry& e);
    static int nodeDepth(const SceneObject& node);
    void dropPairs(const Shape& c);
    void gatherContacts();
    void noteTrigger(std::uint64_t key, Shape& a, Shape& b);
    void noteCollision(std::uint64_t key, Shape& a, Shape& b, const btManifoldPoint& pt, const btCollisionObject* o0,
                       const btCollisionObject* o1);
    void deliver();
    bool acceptHit(const Shape& c, std::uint32_t mask, QueryTriggers triggers) const;

    struct Bullet;
    std::unique_ptr<Bullet> bt_;
    Vec3 gravity_{0, -9.81f, 0};
    std::uint32_t layerMasks_[32];
    SlotPool<Entry> slots_;
    std::vector<Ref<Shape>> dirtyShapes_;
    std::vector<Ref<RigidBody>> dirtyBodies_;
    std::vector<Ref<Joint>> joints_;  // every registered joint, made or waiting
    std::uint64_t seenPoseVersion_ = 0;

    struct Pair {
        Ref<Shape> a, b;
        bool trigger = false;
    };
    PairTable<Pair> pairs_;
    struct Event {
        enum Kind { Enter, Stay, Exit, Collision } kind;
        Ref<Shape> a, b;
        Vec3 point{0}, normal{0}, relVel{0};  // normal from b towards a
    };
    std::vector<Event> events_;
    std::vector<Event> delivering_;                   // kept between steps for its capacity
    std::vector<std::vector<Ref<Component>>> receiversScratch_;  // one per nesting level of callbacks
    std::size_t sendDepth_ = 0;
    StepTimes stepTimes_;
    struct WriteItem {
        int depth;
        Entry* entry;
    };
    std::vector<WriteItem> writeOrder_;  // dynamic bodies written back after a step
    std::vector<WriteItem> writeSorted_;  // the same by depth; both keep their storage
    std::vector<std::uint32_t> depthCounts_;
};

}  // namespace quorvel
