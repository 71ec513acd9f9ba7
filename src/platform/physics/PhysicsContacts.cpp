// Contacts are read from Bullet's manifolds after the step and delivered after
// that, so callbacks may add, remove or destroy anything.
#include <algorithm>

#include "platform/core/World.h"
#include "platform/physics/PhysicsInternal.h"

namespace quorvel {
namespace {
constexpr btScalar kTouching = 0.005f;

std::uint64_t pairKey(const Shape& a, const Shape& b) {
    std::uint64_t x = a.handle().index, y = b.handle().index;
    if (x > y) std::swap(x, y);
    return x << 32 | y;
}

Vec3 velocityAt(const btCollisionObject* o, const btVector3& point) {
    const btRigidBody* b = btRigidBody::upcast(o);
    const PhysicsWorld::Entry* e = entryOf(o);
    if (!b || !e || !e->rigid) return Vec3(0);
    const btVector3 r = point - b->getCenterOfMassPosition();
    return fromBt(e->preVelocity + e->preAngular.cross(r));
}
}  // namespace

void PhysicsWorld::dropPairs(const Shape& c) {
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        const Shape* a = it->second.a.get();
        const Shape* b = it->second.b.get();
        if (a == &c || b == &c || !a || !b)
            it = pairs_.erase(it);
        else
            ++it;
    }
}

void PhysicsWorld::notePair(Shape& a, Shape& b, bool trigger, const btManifoldPoint& pt,
                            const btCollisionObject* o0, const btCollisionObject* o1) {
    const std::uint64_t key = pairKey(a, b);
    auto it = pairs_.find(key);
    if (it == pairs_.end()) {
        pairs_.emplace(key, Pair{&a, &b, trigger, true});
        if (trigger) {
            events_.push_back({Event::Enter, &a, &b});
        } else {
            const btVector3 at = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
            events_.push_back({Event::Collision, &a, &b, fromBt(at), fromBt(pt.m_normalWorldOnB),
                               velocityAt(o1, at) - velocityAt(o0, at)});
        }
    } else if (!it->second.seen) {
        it->second.seen = true;
        if (trigger) events_.push_back({Event::Stay, it->second.a, it->second.b});
    }
}

void PhysicsWorld::gatherContacts() {
    btDispatcher& d = bt_->dispatcher;
    for (int m = 0; m < d.getNumManifolds(); ++m) {
        const btPersistentManifold* mf = d.getManifoldByIndexInternal(m);
        const btCollisionObject* o0 = mf->getBody0();
        const btCollisionObject* o1 = mf->getBody1();
        const Entry* e0 = entryOf(o0);
        const Entry* e1 = entryOf(o1);
        if (!e0 || !e1) continue;
        const bool trigger = e0->trigger || e1->trigger;
        // Bodies of one collider each (the usual case) make one pair per manifold.
        const bool single = e0->colliders.size() == 1 && e1->colliders.size() == 1;
        Shape* a0 = single ? colliderAt(o0, 0) : nullptr;
        Shape* b0 = single ? colliderAt(o1, 0) : nullptr;
        for (int p = 0; p < mf->getNumContacts(); ++p) {
            const btManifoldPoint& pt = mf->getContactPoint(p);
            if (pt.getDistance() > kTouching) continue;
            Shape* a = single ? a0 : colliderAt(o0, pt.m_index0);
            Shape* b = single ? b0 : colliderAt(o1, pt.m_index1);
            if (a && b && a != b) notePair(*a, *b, trigger, pt, o0, o1);
            if (single) break;
        }
    }
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (!it->second.seen) {
            if (it->second.trigger) events_.push_back({Event::Exit, it->second.a, it->second.b});
            it = pairs_.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
}

namespace {
// The objects told about a collider's contacts: its own, and its body's if that is elsewhere.
void receivers(Shape& c, SceneObject* out[2]) {
    out[0] = &c.object();
    out[1] = nullptr;
    if (RigidBody* rb = c.attachedRigidBody(); rb && &rb->object() != out[0]) out[1] = &rb->object();
}

template <class F>
void sendTo(Shape& self, const Ref<Shape>& other, F&& call) {
    SceneObject* objects[2];
    receivers(self, objects);
    for (SceneObject* o : objects) {
        if (!o || o->destroyed() || !o->activeInHierarchy()) continue;
        std::vector<Ref<Component>> comps;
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

void PhysicsWorld::deliver() {
    auto events = std::move(events_);
    events_.clear();
    for (const Event& ev : events) {
        for (int side = 0; side < 2; ++side) {
            Shape* self = (side == 0 ? ev.a : ev.b).get();
            const Ref<Shape>& other = side == 0 ? ev.b : ev.a;
            // A collider switched off or destroyed by an earlier callback hears nothing more.
            if (!self || !self->inWorld() || !other || !other->inWorld()) break;
            switch (ev.kind) {
                case Event::Enter: sendTo(*self, other, [](Component& c, Shape& o) { c.onTriggerEnter(o); }); break;
                case Event::Stay: sendTo(*self, other, [](Component& c, Shape& o) { c.onTriggerStay(o); }); break;
                case Event::Exit: sendTo(*self, other, [](Component& c, Shape& o) { c.onTriggerExit(o); }); break;
                case Event::Collision: {
                    const float sign = side == 0 ? 1.0f : -1.0f;
                    sendTo(*self, other, [&](Component& c, Shape& o) {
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
}

}  // namespace quorvel
