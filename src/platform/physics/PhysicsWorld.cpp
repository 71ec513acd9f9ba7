/*
 * Keeps a Bullet world matched to the scene's shapes, rigid bodies and joints, and steps it.
 * Adding or removing components mostly just queues work; sync() then builds the Bullet objects,
 * carries over moved poses and makes joints, in that order. Each Bullet object belongs to an Entry
 * in slots_, and shapes and bodies point back to it through entry_, where 0 means none.
 * physicsStep() syncs, applies settings, steps Bullet, writes poses back to the scene and last of
 * all gathers and delivers contacts.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshShape.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/TapSystem.h"

namespace quorvel {
namespace {
// Net growth in entries during one rebuildDirty call that makes a broadphase rebuild worthwhile:
// going from 10 to 42 triggers it, to 41 does not.
constexpr std::size_t kOptimizeAfter = 32;
}  // namespace

// Decides whether two objects whose bounds overlap become a pair at all. Objects without an Entry
// fall back to Bullet's group and mask test; for ours, body kinds and the layer table decide,
// which is why they are added with a mask of -1.
bool PhysicsWorld::Bullet::Filter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    const Entry* ea = entryOf(static_cast<const btCollisionObject*>(a->m_clientObject));
    const Entry* eb = entryOf(static_cast<const btCollisionObject*>(b->m_clientObject));
    if (!ea || !eb)
        return (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
               (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0;
    if (ea->kind != BodyKind::Dynamic && eb->kind != BodyKind::Dynamic) {
        // Without a dynamic body only a trigger touched by something that moves matters.
        if (!ea->trigger && !eb->trigger) return false;
        if (ea->kind == BodyKind::Static && eb->kind == BodyKind::Static) return false;
    }
    return owner->layersCollide(ea->layer, eb->layer);
}

// Input and the tap system are asked for before physics itself, and only when the world has no
// physics system yet.
PhysicsWorld& PhysicsWorld::of(World& world) {
    if (PhysicsWorld* p = world.findSystem<PhysicsWorld>()) return *p;
    Input::of(world);
    world.system<TapSystem>();
    return world.system<PhysicsWorld>();
}

PhysicsWorld::PhysicsWorld() : bt_(std::make_unique<Bullet>()) {
    // Every layer collides with every other until setLayerCollision says otherwise.
    std::fill(std::begin(layerMasks_), std::end(layerMasks_), kAllLayers);
    bt_->filter.owner = this;
    bt_->world.getPairCache()->setOverlapFilterCallback(&bt_->filter);
    bt_->world.setGravity(toBt(gravity_));
    // Static bodies update their bounds when they are moved, not every step.
    bt_->world.setForceUpdateAllAabbs(false);
}

// Constraints refer to bodies, so joints go first. Slots are walked from 1 because 0 stands for
// "no entry".
PhysicsWorld::~PhysicsWorld() {
    for (auto& r : joints_)
        if (Joint* j = r.get()) releaseJoint(*j);
    for (std::uint32_t i = 1; i < slots_.capacity(); ++i) destroyEntry(i);
}

// A gravity that is not finite is refused and the old one kept.
void PhysicsWorld::setGravity(const Vec3& g) {
    if (!shapeFinite(g)) {
        logError("PhysicsWorld.setGravity: gravity (", g.x, ", ", g.y, ", ", g.z, ") is not finite");
        return;
    }
    gravity_ = g;
    bt_->world.setGravity(toBt(g));
    for (auto& e : slots_)
        if (e && e->rigid)
            if (btRigidBody* b = e->body(); b && e->gravity) {
                // Woken as well, since a sleeping body would otherwise stay at rest under the old
                // pull.
                b->setGravity(toBt(g));
                b->activate(true);
            }
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        logError("PhysicsWorld.setLayerCollision: layers ", a, " and ", b, " must be within 0..31");
        return;
    }
    // Called for both directions to keep the table symmetric: for layers 3 and 5 it changes bit 5
    // of mask 3 and bit 3 of mask 5. layersCollide reads just one of the two and relies on this.
    const auto set = [&](int x, int y) {
        if (collide)
            layerMasks_[x] |= 1u << y;
        else
            layerMasks_[x] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    // Pairs already found keep going until they separate; drop them so the new rule holds now.
    for (auto& e : slots_)
        if (e && e->object && e->object->getBroadphaseHandle())
            bt_->world.getPairCache()->cleanProxyFromPairs(e->object->getBroadphaseHandle(), &bt_->dispatcher);
}

// A layer outside 0..31 collides with nothing; the range checks also keep the index and the shift
// valid.
bool PhysicsWorld::layersCollide(int a, int b) const {
    return a >= 0 && a < 32 && b >= 0 && b < 32 && (layerMasks_[a] >> b & 1u) != 0;
}

std::uint32_t PhysicsWorld::collisionMaskOf(int layer) const {
    return layer >= 0 && layer < 32 ? layerMasks_[layer] : 0;
}

// ---- slots ----

PhysicsWorld::Entry* PhysicsWorld::entry(std::uint32_t slot) const { return slots_.get(slot); }

// The entry is told its own slot, so code that reaches it through Bullet's user pointer can find
// the way back. Entries are held by pointer, which keeps that address stable when slots_ grows.
std::uint32_t PhysicsWorld::allocate() {
    const std::uint32_t slot = slots_.add(std::make_unique<Entry>());
    slots_.get(slot)->slot = slot;
    return slot;
}

// Takes the Bullet object out of the world, unlinks the components and frees the entry, in that
// order, because Bullet holds plain pointers to the object and its shape. An empty slot, including
// 0, is ignored.
void PhysicsWorld::destroyEntry(std::uint32_t slot) {
    Entry* e = entry(slot);
    if (!e) return;
    if (e->object) {
        // Null for triggers, which are plain collision objects and need the other removal call.
        if (btRigidBody* b = e->body()) {
            // Joints on this body are made again once it is back.
            for (auto& r : joints_)
                if (Joint* j = r.get(); j && j->constraint_ &&
                                        (&j->constraint_->getRigidBodyA() == b || &j->constraint_->getRigidBodyB() == b))
                    releaseJoint(*j);
            bt_->world.removeRigidBody(b);
        } else {
            bt_->world.removeCollisionObject(e->object.get());
        }
    }
    for (auto& r : e->colliders)
        if (Shape* c = r.get(); c && c->entry_ == slot) c->entry_ = 0;
    if (e->rigid)
        if (RigidBody* rb = e->rigidbody.get(); rb && rb->entry_ == slot) rb->entry_ = 0;
    slots_.remove(slot);
}

// Counts entries, so static colliders and triggers are included, not just rigid bodies.
std::size_t PhysicsWorld::bodyCount() const { return slots_.size(); }

// ---- registration ----

namespace {
// Shapes that never join a moving body's compound.
bool standsAlone(const Shape& c) {
    // buildShapeEntry gives each of these an entry of its own, even below a RigidBody.
    return c.isTrigger || dynamic_cast<const MeshShape*>(&c) || dynamic_cast<const CharacterMover*>(&c);
}

// Shapes at and below `root` down to (not into) the next RigidBody.
template <class F>
void forBodyShapes(SceneObject& root, F&& f) {
    // Depth first with an explicit stack. Children are pushed in reverse so that they are visited
    // in their scene order, which fixes the child indices in buildRigidEntry. A disabled RigidBody
    // does not stop the walk.
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o != &root)
            if (RigidBody* rb = o->getComponent<RigidBody>(); rb && rb->isActiveAndEnabled()) continue;
        for (Shape* c : o->getComponents<Shape>()) f(*c);
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
    }
}

// Starts above `o`, so a body on the object itself is not found.
RigidBody* parentBody(const SceneObject& o) {
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        if (RigidBody* rb = p->getComponent<RigidBody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}
}  // namespace

// Only queued; the next rebuildDirty builds it. A Ref is kept because the shape may be gone by
// then.
void PhysicsWorld::addShape(Shape& c) { dirtyShapes_.emplace_back(&c); }

// A shape with its own entry leaves Bullet at once. One that is part of a body is only unlinked,
// and the body is queued to be rebuilt without it.
void PhysicsWorld::removeShape(Shape& c) {
    dropPairs(c);
    Entry* e = entry(c.entry_);
    if (!e) return;
    if (e->rigid) {
        c.entry_ = 0;
        dirtyBodies_.emplace_back(e->rigidbody);
    } else {
        destroyEntry(c.entry_);
    }
}

void PhysicsWorld::addRigidBody(RigidBody& rb) {
    // Its colliders leave their static (or parent-body) homes for the new body.
    forBodyShapes(rb.object(), [&](Shape& c) {
        // A shape inside another body's compound cannot be pulled out alone, so that body is
        // queued for a rebuild; a separate entry is simply destroyed.
        if (Entry* e = entry(c.entry_)) {
            if (e->rigid)
                dirtyBodies_.emplace_back(e->rigidbody);
            else
                destroyEntry(c.entry_);
            c.entry_ = 0;
        }
        if (c.isActiveAndEnabled()) dirtyShapes_.emplace_back(&c);
    });
    dirtyBodies_.emplace_back(&rb);
}

// Destroying the body's entry unlinks the shapes in its compound. Triggers and other shapes with
// separate entries were set up to follow this body, so they are dropped too, and all enabled
// shapes are queued to find a new home. The nearest body above is rebuilt because it may now take
// some of them.
void PhysicsWorld::removeRigidBody(RigidBody& rb) {
    destroyEntry(rb.entry_);
    forBodyShapes(rb.object(), [&](Shape& c) {
        if (Entry* e = entry(c.entry_); e && !e->rigid) destroyEntry(c.entry_);
        c.entry_ = 0;
        if (c.isActiveAndEnabled()) dirtyShapes_.emplace_back(&c);
    });
    if (RigidBody* parent = parentBody(rb.object())) dirtyBodies_.emplace_back(parent);
}

void PhysicsWorld::objectDestroyed(World&, SceneObject& object) {
    // Components were switched off before this; anything left behind by a node goes now.
    for (std::uint32_t i = 1; i < slots_.capacity(); ++i)
        if (Entry* e = slots_.get(i); e && e->node.get() == &object) destroyEntry(i);
}

// Builds the entry of a shape that is not part of a body's compound. A shape that already has one
// is skipped, so being queued twice does no harm. Nothing is built for an unusable pose or when
// makeShape returns null.
void PhysicsWorld::buildShapeEntry(Shape& c) {
    if (c.entry_ || !c.isActiveAndEnabled()) return;
    RigidBody* rb = c.attachedRigidBody();
    // Belongs in the body's compound. rebuildDirty handles shapes before bodies, so the body is
    // built in the same round.
    if (rb && !standsAlone(c)) {
        dirtyBodies_.emplace_back(rb);
        return;
    }
    SceneObject& node = c.object();
    if (!poseUsable(node)) return;
    const Vec3 scale = node.lossyScale();
    std::unique_ptr<btCollisionShape> shape = c.makeShape(scale);
    if (!shape) return;
    const std::uint32_t slot = allocate();
    Entry& e = *slots_.get(slot);
    const bool mover = dynamic_cast<CharacterMover*>(&c) != nullptr;
    // Shapes that follow a body, and movers, change pose from outside. As kinematic they also pair
    // with static triggers, which the filter refuses for two static objects.
    e.kind = rb || mover ? BodyKind::Kinematic : BodyKind::Static;
    e.trigger = c.isTrigger;
    e.rigidbody = rb;
    e.node = &node;
    e.layer = node.layer();
    e.builtScale = scale;
    e.colliders.emplace_back(&c);
    const Vec3 offset = dynamic_cast<MeshShape*>(&c) ? Vec3(0) : c.center * scale;
    // Bullet shapes sit around their own origin, so an offset needs a compound: a centre of (0, 1,
    // 0) at scale 2 becomes a child at (0, 2, 0). The compound does not own its child; e.children
    // does.
    if (offset != Vec3(0)) {
        auto compound = std::make_unique<btCompoundShape>(false, 1);
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), toBt(offset)), shape.get());
        e.children.push_back(std::move(shape));
        e.shape = std::move(compound);
    } else {
        e.shape = std::move(shape);
    }
    if (c.isTrigger) {
        e.object = std::make_unique<btCollisionObject>();
        e.object->setCollisionShape(e.shape.get());
        e.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                    (e.kind == BodyKind::Kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                                   : btCollisionObject::CF_STATIC_OBJECT));
    } else {
        // Mass 0 makes the body static for Bullet.
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, e.shape.get());
        e.object = std::make_unique<btRigidBody>(info);
        if (e.kind == BodyKind::Kinematic)
            e.object->setCollisionFlags(e.object->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    // A kinematic object is moved by the scene, not by forces, so it must not be put to sleep.
    if (e.kind == BodyKind::Kinematic) e.object->setActivationState(DISABLE_DEACTIVATION);
    e.object->setFriction(c.friction);
    e.object->setRestitution(c.bounciness);
    // Must be set, with kind, layer and trigger, before the object joins the world: the broadphase
    // may ask the filter about it during insertion.
    e.object->setUserPointer(&e);
    e.object->setWorldTransform(poseOf(node));
    if (btRigidBody* b = e.body())
        bt_->world.addRigidBody(b, kGroupSolid, -1);
    else
        bt_->world.addCollisionObject(e.object.get(), c.isTrigger ? kGroupTrigger : kGroupSolid, -1);
    // Marks the pose as already applied, so syncPoses does not move the object again.
    e.version = node.poseVersion();
    c.entry_ = slot;
    c.childIndex_ = 0;
}

// Builds or rebuilds a body from all the shapes it carries. The old entry is destroyed first,
// which also releases its joints; buildJoints makes them again later in sync().
void PhysicsWorld::buildRigidEntry(RigidBody& rb) {
    if (!rb.isActiveAndEnabled()) return;
    SceneObject& node = rb.object();
    if (!poseUsable(node)) return;
    // Keep the motion of a body that is rebuilt (a collider came or went).
    btVector3 v(0, 0, 0), w(0, 0, 0);
    bool wasAsleep = false;
    if (Entry* old = entry(rb.entry_)) {
        if (btRigidBody* b = old->body()) {
            v = b->getLinearVelocity();
            w = b->getAngularVelocity();
            wasAsleep = b->getActivationState() == ISLAND_SLEEPING;
        }
        destroyEntry(rb.entry_);
    }
    const std::uint32_t slot = allocate();
    Entry& e = *slots_.get(slot);
    e.rigid = true;
    e.kind = rb.isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    e.rigidbody = &rb;
    e.node = &node;
    e.layer = node.layer();
    e.builtScale = node.lossyScale();
    const btTransform rootInv = poseOf(node).inverse();
    std::vector<btTransform> locals;
    float friction = 0, bounciness = 0;
    forBodyShapes(node, [&](Shape& c) {
        if (!c.isActiveAndEnabled() || standsAlone(c)) return;
        SceneObject& o = c.object();
        const Vec3 scale = o.lossyScale();
        std::unique_ptr<btCollisionShape> s = c.makeShape(scale);
        if (!s) return;
        // The shape had a separate entry until now; left in place, it would collide as a second
        // copy.
        if (Entry* own = entry(c.entry_); own && !own->rigid) destroyEntry(c.entry_);
        // On the body's own node the offset is exact: the product with the inverse pose would
        // leave float noise that makes a single box look rotated (and a compound).
        const btTransform offset(btQuaternion::getIdentity(), toBt(c.center * scale));
        locals.push_back(&o == &node ? offset : rootInv * poseOf(o) * offset);
        c.entry_ = slot;
        // The index must match the order of addChildShape below, since colliderAt turns Bullet's
        // child index back into a shape with it.
        c.childIndex_ = static_cast<int>(e.colliders.size());
        e.colliders.emplace_back(&c);
        e.children.push_back(std::move(s));
        friction += c.friction;
        bounciness += c.bounciness;
    });
    // The rotation test looks at the quaternion's axis part: its angle (an acos near 1) turns the
    // last bit of float noise into a milliradian.
    const auto nearIdentity = [](const btTransform& t) {
        const btQuaternion q = t.getRotation();
        return t.getOrigin().length2() < 1e-12f && q.x() * q.x() + q.y() * q.y() + q.z() * q.z() < 1e-12f;
    };
    const bool single = e.children.size() == 1 && nearIdentity(locals[0]);
    // One centred shape is used directly, which spares the compound and lets touchTest recognise a
    // sphere or box.
    if (single) {
        e.shape = std::move(e.children[0]);
        e.children.clear();
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(e.children.size()));
        for (std::size_t i = 0; i < e.children.size(); ++i) compound->addChildShape(locals[i], e.children[i].get());
        e.shape = std::move(compound);
    }
    // The mass of 1 is a placeholder that applyBodySettings replaces below.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, e.shape.get());
    auto body = std::make_unique<btRigidBody>(info);
    body->setUserPointer(&e);
    body->setWorldTransform(poseOf(node));
    // Bullet derives a kinematic body's velocity from the change since this pose. Left at the
    // origin, the first step would report a huge speed.
    body->setInterpolationWorldTransform(poseOf(node));
    if (!e.colliders.empty()) {
        const float n = static_cast<float>(e.colliders.size());
        // One body has one friction and one bounciness, so its colliders are averaged: 0.2 and 0.6
        // give 0.4.
        body->setFriction(friction / n);
        body->setRestitution(bounciness / n);
    }
    e.object = std::move(body);
    rb.entry_ = slot;
    // Forced because the new entry has nothing to compare with, and done before insertion so the
    // body enters with its final mass and flags.
    applyBodySettings(e, rb, true);
    btRigidBody* b = e.body();
    bt_->world.addRigidBody(b, kGroupSolid, -1);
    if (e.kind == BodyKind::Dynamic) {
        // Must follow applyBodySettings, which forces the body awake and would undo the restored
        // sleep.
        b->setLinearVelocity(v);
        b->setAngularVelocity(w);
        if (wasAsleep) b->setActivationState(ISLAND_SLEEPING);
    }
    e.version = node.poseVersion();
}

// Carries the component's fields over to Bullet. They can change at any time without notice, so
// physicsStep calls this for every body and the comparison with the last applied values makes the
// usual case cheap. `force` skips that comparison for a body not yet in the world.
void PhysicsWorld::applyBodySettings(Entry& e, RigidBody& rb, bool force) {
    btRigidBody* b = e.body();
    if (!b) return;
    // One bit per locked axis, so a single compare covers all six: position X and rotation Z give
    // 1 | 32 = 33.
    const int freeze = rb.freezePositionX | rb.freezePositionY << 1 | rb.freezePositionZ << 2 |
                       rb.freezeRotationX << 3 | rb.freezeRotationY << 4 | rb.freezeRotationZ << 5;
    if (!force && e.mass == rb.mass && e.drag == rb.drag && e.angularDrag == rb.angularDrag &&
        e.gravity == rb.useGravity && e.kinematic == rb.isKinematic && e.freeze == freeze)
        return;
    SceneObject& node = rb.object();
    // Written as a negation so that NaN fails too. The corrected value goes back into the
    // component, so the message is not repeated every step.
    if (!(std::isfinite(rb.mass) && rb.mass > 0)) {
        logError("RigidBody on '", node.name(), "': mass ", rb.mass, " must be positive and finite; keeping ",
                 e.mass > 0 ? e.mass : 1.0f);
        rb.mass = e.mass > 0 ? e.mass : 1.0f;
    }
    for (float* d : {&rb.drag, &rb.angularDrag})
        if (!(std::isfinite(*d) && *d >= 0)) {
            logError("RigidBody on '", node.name(), "': drag ", *d, " must be zero or more and finite; using 0");
            *d = 0;
        }
    const bool inWorld = b->isInWorld();
    // The filter's answers depend on the body's kind, so a switch between kinematic and dynamic
    // takes the body out and puts it back, which makes the broadphase find its pairs anew.
    if (inWorld && e.kinematic != rb.isKinematic && !force) bt_->world.removeRigidBody(b);
    e.kind = rb.isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    btVector3 inertia(0, 0, 0);
    if (e.kind == BodyKind::Dynamic) {
        if (!e.colliders.empty()) e.shape->calculateLocalInertia(rb.mass, inertia);
        // Bullet reads zero inertia as "cannot rotate". A body without colliders gets a tenth of
        // its mass on each axis instead, such as 0.5 for mass 5.
        if (inertia.isZero()) inertia = btVector3(1, 1, 1) * rb.mass * 0.1f;
        b->setMassProps(rb.mass, inertia);
        b->setCollisionFlags(b->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        b->forceActivationState(ACTIVE_TAG);
    } else {
        b->setMassProps(0, inertia);
        b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->forceActivationState(DISABLE_DEACTIVATION);
    }
    b->updateInertiaTensor();
    // Per-step drag 1/(1 + k dt) expressed as Bullet's (1 - d)^dt damping.
    const auto damping = [](float k) {
        const double dt = Time::kPhysicsStep;
        return static_cast<btScalar>(std::clamp(1.0 - std::pow(1.0 + k * dt, -1.0 / dt), 0.0, 1.0));
    };
    b->setDamping(damping(rb.drag), damping(rb.angularDrag));
    if (rb.useGravity) {
        b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(toBt(gravity_));
    } else {
        // Without this flag Bullet gives the body the world's gravity again when it is added or
        // the world's gravity changes.
        b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(btVector3(0, 0, 0));
    }
    b->setLinearFactor(btVector3(rb.freezePositionX ? 0 : 1, rb.freezePositionY ? 0 : 1, rb.freezePositionZ ? 0 : 1));
    b->setAngularFactor(btVector3(rb.freezeRotationX ? 0 : 1, rb.freezeRotationY ? 0 : 1, rb.freezeRotationZ ? 0 : 1));
    // Repeats the test made at removal, so e.kinematic must not be updated before this line.
    if (inWorld && e.kinematic != rb.isKinematic && !force) bt_->world.addRigidBody(b, kGroupSolid, -1);
    e.mass = rb.mass;
    e.drag = rb.drag;
    e.angularDrag = rb.angularDrag;
    e.gravity = rb.useGravity;
    e.kinematic = rb.isKinematic;
    e.freeze = freeze;
}

// Builds what was queued, shapes before bodies because a shape may queue its body. Work queued
// meanwhile is taken up in the next round; after four rounds the rest waits for the next call, so
// the loop cannot run on without end.
void PhysicsWorld::rebuildDirty() {
    if (dirtyShapes_.empty() && dirtyBodies_.empty()) return;
    const std::size_t before = slots_.size();
    for (int round = 0; round < 4 && !(dirtyShapes_.empty() && dirtyBodies_.empty()); ++round) {
        // Taken out of the member first, as building may append to it while this list is being
        // walked.
        auto cols = std::move(dirtyShapes_);
        dirtyShapes_.clear();
        for (auto& r : cols)
            if (Shape* c = r.get()) buildShapeEntry(*c);
        auto bodies = std::move(dirtyBodies_);
        dirtyBodies_.clear();
        // Several shapes can queue the same body; it is built once per round.
        std::vector<RigidBody*> unique;
        for (auto& r : bodies)
            if (RigidBody* rb = r.get(); rb && std::find(unique.begin(), unique.end(), rb) == unique.end())
                unique.push_back(rb);
        for (RigidBody* rb : unique) buildRigidEntry(*rb);
    }
    // A scene's worth of bodies added at once: rebuild the broadphase trees top-down,
    // which answers rays faster than the tree grown one insert at a time.
    if (slots_.size() >= before + kOptimizeAfter) bt_->broadphase.optimize();
}

bool PhysicsWorld::poseUsable(SceneObject& node) {
    const Vec3 p = node.position();
    const Quat q = node.rotation();
    if (shapeFinite(p) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w))
        return true;
    logError("PhysicsWorld: '", node.name(), "' has position (", p.x, ", ", p.y, ", ", p.z,
             ") or a rotation that is not finite; its body stays where it was");
    return false;
}

// Puts an entry at its node's pose without touching its velocity.
void PhysicsWorld::teleport(Entry& e, SceneObject& node) {
    if (!poseUsable(node)) {
        e.version = node.poseVersion();  // one line per bad move, not one per step
        return;
    }
    const btTransform t = poseOf(node);
    e.object->setWorldTransform(t);
    // A kinematic body keeps the pose of the last step here: Bullet turns the change
    // into the body's velocity when it steps (what contacts and velocity() then see).
    if (!(e.rigid && e.kind == BodyKind::Kinematic)) e.object->setInterpolationWorldTransform(t);
    // Otherwise a sleeping body would hang where it was put.
    if (e.kind == BodyKind::Dynamic) e.object->activate(true);
    // Bullet does not refresh the bounds of inactive objects here, so queries would still find the
    // object at its old place.
    bt_->world.updateSingleAabb(e.object.get());
    e.version = node.poseVersion();
}

// Follows scene changes made since the last call. The scene-wide version allows a quick exit when
// nothing moved; otherwise each entry compares its own node's version.
void PhysicsWorld::syncPoses() {
    if (SceneObject::latestPoseVersion() == seenPoseVersion_) return;
    for (auto& slot : slots_) {
        Entry* e = slot.get();
        if (!e) continue;
        SceneObject* node = e->node.get();
        if (!node) continue;
        e->layer = node->layer();
        if (node->poseVersion() == e->version) continue;
        if (node->lossyScale() != e->builtScale) {
            // Scaled: the shapes are rebuilt at the new size.
            if (e->rigid) {
                dirtyBodies_.push_back(e->rigidbody);
            } else if (Shape* c = e->colliders.empty() ? nullptr : e->colliders[0].get()) {
                // The shape was fetched first because this frees `e`, which must not be used
                // afterwards.
                destroyEntry(e->slot);
                dirtyShapes_.emplace_back(c);
            }
            continue;
        }
        teleport(*e, *node);
    }
    // Rescaled entries are rebuilt at once, so callers of sync() do not meet a missing body.
    rebuildDirty();
    seenPoseVersion_ = SceneObject::latestPoseVersion();
}

// The order matters: new entries first, then poses, and joints last because they need their bodies
// in the world.
void PhysicsWorld::sync() {
    rebuildDirty();
    syncPoses();
    buildJoints();
}

void PhysicsWorld::addJoint(Joint& j) {
    for (auto& r : joints_)
        if (r.get() == &j) return;
    joints_.emplace_back(&j);
}

// Also sweeps out joints that no longer exist.
void PhysicsWorld::removeJoint(Joint& j) {
    releaseJoint(j);
    joints_.erase(std::remove_if(joints_.begin(), joints_.end(), [&](auto& r) { return r.get() == &j || !r; }),
                  joints_.end());
}

// The constraint leaves the world before it is freed. The joint stays listed, so buildJoints can
// make it again.
void PhysicsWorld::releaseJoint(Joint& j) {
    if (!j.constraint_) return;
    bt_->world.removeConstraint(j.constraint_.get());
    j.constraint_.reset();
}

// Makes the constraints that are missing. Joints whose bodies are not ready are passed over and
// tried again on the next sync().
void PhysicsWorld::buildJoints() {
    for (auto& r : joints_) {
        Joint* j = r.get();
        if (!j || j->constraint_ || !j->isActiveAndEnabled()) continue;
        RigidBody* rb = j->object().getComponent<RigidBody>();
        Entry* ea = rb ? entry(rb->entry_) : nullptr;
        if (!ea || !ea->body()) continue;  // not yet in the world
        btRigidBody* b = nullptr;
        // A connected body that is gone breaks the joint (a limb is not pinned to the world).
        if (j->connectedBody.handle().index != 0 && !j->connectedBody) continue;
        if (RigidBody* other = j->connectedBody.get()) {
            Entry* eb = entry(other->entry_);
            if (!eb || !eb->body() || other == rb) continue;
            b = eb->body();
        }
        const Vec3 anchor = j->object().transformPoint(j->anchor);
        const Vec3 axis = j->object().rotation() * j->localAxis();
        // An axis of almost no length has no direction. The joint is disabled so the error is not
        // logged on every sync().
        if (!shapeFinite(anchor) || !shapeFinite(axis) || glm::dot(axis, axis) < 1e-12f) {
            logError(j->typeName(), " on '", j->object().name(), "': anchor or axis is not usable; no joint");
            j->setEnabled(false);
            continue;
        }
        j->constraint_ = j->makeConstraint(*ea->body(), b, anchor, axis);
        // Bullet's second argument turns collisions between the linked bodies off, hence the
        // negation.
        bt_->world.addConstraint(j->constraint_.get(), !j->enableCollision);
    }
}

// Applies a shape's pose right away, without a full sync. Shapes inside a body's compound are left
// to the body.
void PhysicsWorld::moved(Shape& c) {
    if (Entry* e = entry(c.entry_); e && !e->rigid)
        if (SceneObject* node = e->node.get()) teleport(*e, *node);
}

// Copies the poses of awake dynamic bodies back to their nodes. Kinematic ones are skipped because
// the scene drives them. If none of the nodes has a parent, the order is irrelevant and the sort
// is left out.
void PhysicsWorld::writeBack() {
    writeOrder_.clear();
    int deepest = 0;
    for (auto& slot : slots_) {
        Entry* e = slot.get();
        if (!e || e->kind != BodyKind::Dynamic || !e->object->isActive()) continue;
        SceneObject* node = e->node.get();
        if (!node) continue;
        const int depth = node->parent() ? nodeDepth(*node) : 0;
        deepest = std::max(deepest, depth);
        writeOrder_.push_back({depth, e});
    }
    if (deepest == 0) {
        for (const WriteItem& w : writeOrder_) writePose(*w.entry);
        return;
    }
    // Parents first: a child's world pose is kept relative to a parent already in place.
    // Depths are small: a counting sort, stable, into storage kept from step to step.
    depthCounts_.assign(static_cast<std::size_t>(deepest) + 2, 0);
    // Counting one place higher makes the running sum give each depth's first index. Depths 1, 0,
    // 1 count as 0, 1, 2 and sum to 0, 1, 3, so depth 0 starts at 0 and depth 1 at 1.
    for (const WriteItem& w : writeOrder_) ++depthCounts_[static_cast<std::size_t>(w.depth) + 1];
    for (std::size_t d = 1; d < depthCounts_.size(); ++d) depthCounts_[d] += depthCounts_[d - 1];
    writeSorted_.resize(writeOrder_.size());
    for (const WriteItem& w : writeOrder_) writeSorted_[depthCounts_[static_cast<std::size_t>(w.depth)]++] = w;
    for (const WriteItem& w : writeSorted_) writePose(*w.entry);
}

// Syncs first, so a body just added or moved is up to date. Null if it has no entry. A later
// rebuild replaces the object, so the pointer should not be kept.
btRigidBody* PhysicsWorld::bodyOf(const RigidBody& rb) {
    sync();
    Entry* e = entry(rb.entry_);
    return e ? e->body() : nullptr;
}

// For a shape inside a body this is the whole body's object, not just its own part.
btCollisionObject* PhysicsWorld::objectOf(const Shape& c) {
    sync();
    Entry* e = entry(c.entry_);
    return e ? e->object.get() : nullptr;
}

btCollisionWorld& PhysicsWorld::collisionWorld() { return bt_->world; }

// With one collider the child index carries no information and is ignored. Otherwise it selects
// the compound's child, and a shape that has since left this entry gives null.
Shape* PhysicsWorld::colliderAt(const btCollisionObject* object, int childIndex) const {
    const Entry* e = entryOf(object);
    if (!e || e->colliders.empty()) return nullptr;
    if (e->colliders.size() == 1) return e->colliders[0].get();
    if (childIndex < 0 || static_cast<std::size_t>(childIndex) >= e->colliders.size()) return nullptr;
    Shape* c = e->colliders[static_cast<std::size_t>(childIndex)].get();
    return c && c->entry_ == e->slot ? c : nullptr;
}

// ---- the step ----

void PhysicsWorld::physicsStep(World&, double dt) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    sync();
    for (auto& slot : slots_) {
        Entry* e = slot.get();
        if (!e || !e->rigid) continue;
        RigidBody* rb = e->rigidbody.get();
        if (!rb) continue;
        applyBodySettings(*e, *rb, false);
        btRigidBody* b = e->body();
        if (e->kind == BodyKind::Dynamic && (rb->pendingAccel_ != Vec3(0) || rb->pendingAngularAccel_ != Vec3(0))) {
            const float s = static_cast<float>(dt);
            // Acceleration times the step gives the change in speed: 10 over 0.02 s adds 0.2. The
            // factor keeps frozen axes still.
            b->setLinearVelocity(b->getLinearVelocity() + toBt(rb->pendingAccel_ * s) * b->getLinearFactor());
            b->setAngularVelocity(b->getAngularVelocity() + toBt(rb->pendingAngularAccel_ * s) * b->getAngularFactor());
            b->activate(true);
        }
        // Cleared for kinematic bodies too, or old forces would act once the body turns dynamic.
        rb->pendingAccel_ = rb->pendingAngularAccel_ = Vec3(0);
        // Taken after the pending forces and right before the step, as the speed of impact that
        // velocityAt reports.
        e->preVelocity = b->getLinearVelocity();
        e->preAngular = b->getAngularVelocity();
    }
    const Clock::time_point libraryStart = Clock::now();
    // Zero substeps tells Bullet to advance by exactly dt in one step, with no interpolation or
    // carried-over time.
    bt_->world.stepSimulation(static_cast<btScalar>(dt), 0);
    const Clock::time_point libraryEnd = Clock::now();
    // Poses are written before events go out, so callbacks see the scene as it is after the step.
    writeBack();
    gatherContacts();
    deliver();
    ++stepTimes_.steps;
    stepTimes_.librarySeconds += std::chrono::duration<double>(libraryEnd - libraryStart).count();
    // The total includes the sync and the time spent in contact callbacks; librarySeconds covers
    // Bullet's step alone.
    stepTimes_.totalSeconds += std::chrono::duration<double>(Clock::now() - start).count();
}

bool shapeFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace quorvel
