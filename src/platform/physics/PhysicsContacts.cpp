// Contacts are read from Bullet's manifolds after the step and delivered after
// that, so callbacks may add, remove or destroy anything.
#include <algorithm>

#include "platform/core/World.h"
#include "platform/physics/PhysicsInternal.h"

namespace quorvel {
namespace {
// Distance up to which a pair still counts as touching. Bullet keeps contact points for shapes
// slightly apart, so gatherContacts cuts them off here; nearCallback passes the same value as
// slack, so both ways of finding a trigger pair use one limit.
constexpr btScalar kTouching = 0.005f;

// The smaller index goes in the high half, so the order of the arguments does not matter: indices
// 7 and 3, or 3 and 7, both give 3 << 32 | 7. Only the index takes part in the key.
std::uint64_t pairKey(Handle a, Handle b) {
    std::uint64_t x = a.index, y = b.index;
    if (x > y) std::swap(x, y);
    return x << 32 | y;
}
std::uint64_t pairKey(const Shape& a, const Shape& b) { return pairKey(a.handle(), b.handle()); }

// Velocity of one point of a body: linear part plus spin crossed with the arm from the centre of
// mass. A spin of (0, 0, 2) and an arm of (1, 0, 0) add (0, 2, 0). It uses the motion physicsStep
// saved before stepping, because the solver has already changed the current one. Anything that is
// not a RigidBody's own body counts as still.
Vec3 velocityAt(const btCollisionObject* o, const btVector3& point) {
    const btRigidBody* b = btRigidBody::upcast(o);
    const PhysicsWorld::Entry* e = entryOf(o);
    if (!b || !e || !e->rigid) return Vec3(0);
    const btVector3 r = point - b->getCenterOfMassPosition();
    return fromBt(e->preVelocity + e->preAngular.cross(r));
}
}  // namespace

// Forgets the pairs of a shape that is leaving, and any pair with a dead side. No Exit is queued
// for them here.
void PhysicsWorld::dropPairs(const Shape& c) {
    pairs_.removeIf([&](const Pair& p) {
        const Shape* a = p.a.get();
        const Shape* b = p.b.get();
        return a == &c || b == &c || !a || !b;
    });
}

// A pair found for the first time queues Enter. A known one queues Stay, but only when markSeen
// returns true, since a pair can arrive once per contact point in the same step.
void PhysicsWorld::noteTrigger(std::uint64_t key, Shape& a, Shape& b) {
    bool added = false;
    const std::size_t at = pairs_.findOrAdd(key, [&] { return Pair{&a, &b, true}; }, added);
    if (added) {
        events_.push_back({Event::Enter, &a, &b});
    } else if (pairs_.markSeen(at)) {
        // The stored pair is used, not the arguments, so the sides keep the order they had at
        // Enter even if Bullet now lists the objects the other way round.
        const Pair& p = pairs_.value(at);
        events_.push_back({Event::Stay, p.a, p.b});
    }
}

// Only the first touching point of a new pair becomes an event; later ones just keep the pair
// alive. The point is midway between the two surfaces. Bullet's normal points from its second body
// to its first, and the velocity is second minus first, so both are as seen from `a`; deliver()
// flips them for `b`.
void PhysicsWorld::noteCollision(std::uint64_t key, Shape& a, Shape& b, const btManifoldPoint& pt,
                                 const btCollisionObject* o0, const btCollisionObject* o1) {
    bool added = false;
    const std::size_t slot = pairs_.findOrAdd(key, [&] { return Pair{&a, &b, false}; }, added);
    if (added) {
        const btVector3 at = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
        events_.push_back({Event::Collision, &a, &b, fromBt(at), fromBt(pt.m_normalWorldOnB),
                           velocityAt(o1, at) - velocityAt(o0, at)});
    } else {
        pairs_.markSeen(slot);
    }
}

// Turns what the step found into events, in this order: trigger pairs tested by nearCallback,
// pairs it left untested, then Bullet's manifolds. Each one marks its pair as seen, so endStep
// must come last to tell which pairs have ended.
void PhysicsWorld::gatherContacts() {
    TriggerDispatcher& d = bt_->dispatcher;
    for (const auto& [o0, o1] : d.touching) {
        // Child index 0 is enough, because nearCallback records only objects with one collider
        // each.
        Shape* a = colliderAt(o0, 0);
        Shape* b = colliderAt(o1, 0);
        if (a && b && a != b) noteTrigger(pairKey(*a, *b), *a, *b);
    }
    for (const auto& [o0, o1] : d.resting) {
        Shape* a = colliderAt(o0, 0);
        Shape* b = colliderAt(o1, 0);
        if (!a || !b) continue;
        // Looked up, never added: an untested pair may carry on but cannot begin. Without the mark
        // it would be taken as ended and get an Exit while both sides merely rest.
        const std::size_t at = pairs_.find(pairKey(*a, *b));
        if (at == PairTable<Pair>::kNone || !pairs_.markSeen(at)) continue;
        if (const Pair& p = pairs_.value(at); p.trigger) events_.push_back({Event::Stay, p.a, p.b});
    }
    // nearCallback only appends to these lists, so leftovers would count as touching again after
    // the next step.
    d.touching.clear();
    d.resting.clear();
    const int manifolds = d.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* mf = d.getManifoldByIndexInternal(m);
        const int points = mf->getNumContacts();
        if (points == 0) continue;  // near in the broadphase only
        const btCollisionObject* o0 = mf->getBody0();
        const btCollisionObject* o1 = mf->getBody1();
        const Entry* e0 = entryOf(o0);
        const Entry* e1 = entryOf(o1);
        if (!e0 || !e1) continue;
        const bool trigger = e0->trigger || e1->trigger;
        // Bodies of one collider each (the usual case) make one pair per manifold.
        const bool single = e0->colliders.size() == 1 && e1->colliders.size() == 1;
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& pt = mf->getContactPoint(p);
            // The distance is positive while the surfaces are apart: 0.004 still counts, 0.006
            // does not, and a negative value means overlap.
            if (pt.getDistance() > kTouching) continue;
            Shape* a = nullptr;
            Shape* b = nullptr;
            std::uint64_t key = 0;
            if (single) {
                // The key from the handles we hold: the shapes themselves are read only for a new pair.
                a = e0->colliders[0].get();
                b = e1->colliders[0].get();
                key = pairKey(e0->colliders[0].handle(), e1->colliders[0].handle());
            } else {
                a = colliderAt(o0, pt.m_index0);
                b = colliderAt(o1, pt.m_index1);
                if (a && b) key = pairKey(*a, *b);
            }
            if (a && b && a != b) {
                if (trigger)
                    noteTrigger(key, *a, *b);
                else
                    noteCollision(key, *a, *b, pt, o0, o1);
            }
            // Reached only after a point close enough to count. Further points would give the same
            // key, so one settles the pair.
            if (single) break;
        }
    }
    // Pairs that ended: exits in the order the pairs began.
    pairs_.endStep([&](const Pair& p) {
        // Solid pairs end silently; they have a begin event only.
        if (p.trigger) events_.push_back({Event::Exit, p.a, p.b});
    });
}

// ---- trigger pairs without contact points ----

namespace {
// Unknown means the shapes are not ones touchTest can handle, and the pair is left to Bullet's
// contact points.
enum class Touching { Unknown, No, Yes };

// A compound does not qualify, so a trigger whose centre is offset, which buildShapeEntry wraps in
// one, takes the route through contact points.
bool simpleShape(const btCollisionObject& o) {
    const int type = o.getCollisionShape()->getShapeType();
    return type == SPHERE_SHAPE_PROXYTYPE || type == BOX_SHAPE_PROXYTYPE;
}

btScalar radiusOf(const btCollisionObject& o) { return static_cast<const btSphereShape*>(o.getCollisionShape())->getRadius(); }
// A box is its inner box grown by its margin, with rounded edges and corners, as Bullet sees it.
btVector3 innerHalfOf(const btCollisionObject& o) {
    return static_cast<const btBoxShape*>(o.getCollisionShape())->getHalfExtentsWithoutMargin();
}
btScalar marginOf(const btCollisionObject& o) { return o.getCollisionShape()->getMargin(); }

bool sphereBox(const btCollisionObject& sphere, const btCollisionObject& box, btScalar slack) {
    const btVector3 c = box.getWorldTransform().invXform(sphere.getWorldTransform().getOrigin());
    const btVector3 h = innerHalfOf(box);
    const btVector3 nearest(btClamped(c.x(), -h.x(), h.x()), btClamped(c.y(), -h.y(), h.y()),
                            btClamped(c.z(), -h.z(), h.z()));
    const btScalar reach = radiusOf(sphere) + marginOf(box) + slack;
    return (c - nearest).length2() <= reach * reach;
}

// Separating axes of two boxes: their 3 + 3 face normals and the 9 edge crossings (the
// rounding counts as square there, a hair generous at edges and corners).
bool boxBox(const btCollisionObject& a, const btCollisionObject& b, btScalar slack) {
    const btMatrix3x3& ra = a.getWorldTransform().getBasis();
    const btMatrix3x3& rb = b.getWorldTransform().getBasis();
    const btVector3 ha = innerHalfOf(a), hb = innerHalfOf(b);
    const btScalar rounding = marginOf(a) + marginOf(b);
    const btVector3 d = b.getWorldTransform().getOrigin() - a.getWorldTransform().getOrigin();
    btVector3 axesA[3], axesB[3];
    for (int i = 0; i < 3; ++i) {
        axesA[i] = ra.getColumn(i);
        axesB[i] = rb.getColumn(i);
    }
    // True if the boxes' projections on this axis leave a gap. The axis may have any length, as
    // crossings do, but rounding and slack are real distances, so the projections are scaled by
    // the inverse length before they are compared.
    const auto separated = [&](const btVector3& axis) {
        const btScalar len2 = axis.length2();
        if (len2 < btScalar(1e-10)) return false;  // parallel edges: the face axes decide
        const btScalar inv = 1 / btSqrt(len2);
        btScalar reach = 0;
        for (int i = 0; i < 3; ++i)
            reach += ha[i] * btFabs(axesA[i].dot(axis)) + hb[i] * btFabs(axesB[i].dot(axis));
        return btFabs(d.dot(axis)) * inv > reach * inv + rounding + slack;
    };
    // One separating axis proves a gap, so the cheaper face normals go first. Only when all 15
    // axes fail do the boxes touch.
    for (int i = 0; i < 3; ++i)
        if (separated(axesA[i]) || separated(axesB[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(axesA[i].cross(axesB[j]))) return false;
    return true;
}

// Picks the test by shape type. Touching is symmetric, so a box and a sphere are simply swapped to
// put the sphere first.
Touching touchTest(const btCollisionObject& a, const btCollisionObject& b, btScalar slack) {
    if (!simpleShape(a) || !simpleShape(b)) return Touching::Unknown;
    const bool sa = a.getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    const bool sb = b.getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    bool touch = false;
    if (sa && sb) {
        const btScalar reach = radiusOf(a) + radiusOf(b) + slack;
        touch = (a.getWorldTransform().getOrigin() - b.getWorldTransform().getOrigin()).length2() <= reach * reach;
    } else if (sa) {
        touch = sphereBox(a, b, slack);
    } else if (sb) {
        touch = sphereBox(b, a, slack);
    } else {
        touch = boxBox(a, b, slack);
    }
    return touch ? Touching::Yes : Touching::No;
}
}  // namespace

TriggerDispatcher::TriggerDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
    setNearCallback(nearCallback);
}

// Called by Bullet for each overlapping broadphase pair. Single-collider pairs with a trigger are
// settled here if touchTest knows both shapes; the others go to Bullet's default handling, whose
// manifolds gatherContacts reads.
void TriggerDispatcher::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                     const btDispatcherInfo& info) {
    auto& self = static_cast<TriggerDispatcher&>(dispatcher);
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // A pair that had contact points keeps being handled by them, without a look at our entries.
    if (!pair.m_algorithm) {
        const PhysicsWorld::Entry* e0 = entryOf(o0);
        const PhysicsWorld::Entry* e1 = entryOf(o1);
        if (e0 && e1 && (e0->trigger || e1->trigger) && e0->colliders.size() == 1 && e1->colliders.size() == 1) {
            const Touching t = touchTest(*o0, *o1, kTouching);
            if (t != Touching::Unknown) {
                if (!self.needsCollision(o0, o1))
                    self.resting.emplace_back(o0, o1);
                else if (t == Touching::Yes)
                    self.touching.emplace_back(o0, o1);
                // Skipping the default handling leaves the pair without an algorithm, so it comes
                // back to this test next step. A pair that does not touch is recorded nowhere,
                // which lets endStep end it.
                return;
            }
        }
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

namespace {
// The objects told about a collider's contacts: its own, and its body's if that is elsewhere.
void receivers(Shape& c, SceneObject* out[2]) {
    out[0] = &c.object();
    out[1] = nullptr;
    // The second slot stays null when collider and body share an object, or its components would
    // be called twice.
    if (RigidBody* rb = c.attachedRigidBody(); rb && &rb->object() != out[0]) out[1] = &rb->object();
}

// Calls every live component of the receiving objects. The components are first copied into
// `comps` as Refs, because a callback may change the object's own list. Both the component and
// `other` are looked up again before each call; once `other` is gone, the rest hear nothing.
template <class F>
void sendTo(Shape& self, const Ref<Shape>& other, std::vector<Ref<Component>>& comps, F&& call) {
    SceneObject* objects[2];
    receivers(self, objects);
    for (SceneObject* o : objects) {
        if (!o || o->destroyed() || !o->activeInHierarchy()) continue;
        comps.clear();
        for (auto& c : o->components()) comps.emplace_back(c.get());
        // Disabled behaviours hear contacts too, so they can switch themselves on.
        for (auto& r : comps) {
            Component* c = r.get();
            Shape* oc = other.get();
            if (!oc) return;
            if (c && !c->destroyed() && o->activeInHierarchy()) call(*c, *oc);
        }
    }
}
}  // namespace

// Takes the queued events out before calling anyone, so whatever callbacks cause to be queued goes
// to a fresh list and not the one being walked. Each event is sent to side `a` first, then to `b`.
void PhysicsWorld::deliver() {
    std::vector<Event> events;
    events.swap(delivering_);
    events.clear();
    events.swap(events_);  // events_ takes the old buffer, with its capacity
    // One component buffer per nesting level, in case a callback leads back into deliver(). It is
    // moved out while in use, as a nested call may resize the array holding it.
    if (receiversScratch_.size() <= sendDepth_) receiversScratch_.resize(sendDepth_ + 1);
    std::vector<Ref<Component>> comps = std::move(receiversScratch_[sendDepth_]);
    ++sendDepth_;
    for (const Event& ev : events) {
        for (int side = 0; side < 2; ++side) {
            Shape* self = (side == 0 ? ev.a : ev.b).get();
            const Ref<Shape>& other = side == 0 ? ev.b : ev.a;
            // A collider switched off or destroyed by an earlier callback hears nothing more.
            if (!self || !self->inWorld() || !other || !other->inWorld()) break;
            switch (ev.kind) {
                case Event::Enter: sendTo(*self, other, comps, [](Component& c, Shape& o) { c.onTriggerEnter(o); }); break;
                case Event::Stay: sendTo(*self, other, comps, [](Component& c, Shape& o) { c.onTriggerStay(o); }); break;
                case Event::Exit: sendTo(*self, other, comps, [](Component& c, Shape& o) { c.onTriggerExit(o); }); break;
                case Event::Collision: {
                    // Point, normal and velocity were stored as seen from `a`. For `b` the
                    // directions are reversed: a normal of (0, 1, 0) reaches it as (0, -1, 0).
                    const float sign = side == 0 ? 1.0f : -1.0f;
                    sendTo(*self, other, comps, [&](Component& c, Shape& o) {
                        Contact contact;
                        contact.point = ev.point;
                        contact.normal = ev.normal * sign;
                        contact.relativeVelocity = ev.relVel * sign;
                        contact.collider = &o;
                        contact.thisShape = self;
                        contact.object = &o.object();
                        contact.rigidbody = o.attachedRigidBody();
                        c.onCollisionBegin(contact);
                    });
                    break;
                }
            }
        }
    }
    --sendDepth_;
    receiversScratch_[sendDepth_] = std::move(comps);
    delivering_ = std::move(events);
}

}  // namespace quorvel
