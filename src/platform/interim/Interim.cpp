/*
 * Moves rigid bodies, answers ray queries against colliders and reports when something enters a
 * trigger. Bodies integrate their own velocity in onPhysicsStep and do not react to colliders.
 * InterimPhysics::physicsStep compares world-aligned bounds and keeps the overlapping pairs in
 * touching_, so that an enter call goes out only for pairs absent from the step before. Raycasts
 * are exact for the rotated box or the sphere, so they can miss where the looser trigger bounds
 * overlap. Colliders take themselves out of touching_ when disabled or destroyed.
 */
#include "platform/interim/Interim.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Trace.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Camera)
QUORVEL_REGISTER_COMPONENT(CharacterMover)
QUORVEL_REGISTER_COMPONENT(Rigidbody)
QUORVEL_REGISTER_COMPONENT(Collider)

void Camera::describe(TypeBuilder<Camera>& t) { t.field("fieldOfView", &Camera::fieldOfView); }
void CharacterMover::describe(TypeBuilder<CharacterMover>& t) { t.field("grounded", &CharacterMover::grounded); }
void Rigidbody::describe(TypeBuilder<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass).field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic).field("velocity", &Rigidbody::velocity);
}
void Collider::describe(TypeBuilder<Collider>& t) {
    t.field("shape", &Collider::shape).field("center", &Collider::center).field("size", &Collider::size)
        .field("radius", &Collider::radius).field("isTrigger", &Collider::isTrigger);
}


// Force and Acceleration collect in pending_ and take effect over the next step's duration;
// Impulse and VelocityChange alter velocity at once. With mass 2, a Force of 10 adds 5 to
// pending_, while an Impulse of 10 adds 5 to velocity. The floor on mass keeps a zero or negative
// mass from dividing by 0 or reversing the push.
void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
    const float step = static_cast<float>(Time::kPhysicsStep);
    switch (mode) {
        case ForceMode::Force: pending_ += f / std::max(mass, 1e-6f); break;
        case ForceMode::Acceleration: pending_ += f; break;
        case ForceMode::Impulse: velocity += f / std::max(mass, 1e-6f); break;
        case ForceMode::VelocityChange: velocity += f; break;
    }
    (void)step;
}

void Rigidbody::onPhysicsStep() {
    if (isKinematic) return;
    const float dt = static_cast<float>(Time::kPhysicsStep);
    // Velocity is updated before the move, so this step's forces and gravity already count in the
    // translation below.
    velocity += pending_ * dt;
    pending_ = Vec3{0};
    if (useGravity) velocity += Vec3{0, -9.81f, 0} * dt;
    object().translate(velocity * dt);
}

namespace {
struct Bounds {
    Vec3 lo, hi;
};
// A sphere takes the largest scale component as its factor, so uneven scaling keeps it round and
// never makes it too small on an axis. A box adds up the absolute world extents of its three
// rotated half axes: a unit cube turned 45 degrees about z reaches 0.354 + 0.354, about 0.707, in
// x and y.
Bounds boundsOf(const Collider& c) {
    const SceneObject& o = c.object();
    const Vec3 s = o.lossyScale();
    const Vec3 centre = o.transformPoint(c.center);
    Vec3 half = c.shape == "sphere" ? Vec3{c.radius * std::max({s.x, s.y, s.z})} : Vec3{0};
    if (c.shape != "sphere") {
        // Axis-aligned bounds of the rotated box.
        const Quat r = o.rotation();
        const Vec3 e = c.size * s * 0.5f;
        for (int i = 0; i < 3; ++i) {
            Vec3 axis{0};
            axis[i] = e[i];
            const Vec3 w = r * axis;
            half += glm::abs(w);
        }
    }
    return {centre - half, centre + half};
}
// Bounds that only touch count as overlapping, because the comparisons are strict.
bool overlap(const Bounds& a, const Bounds& b) {
    for (int i = 0; i < 3; ++i)
        if (a.hi[i] < b.lo[i] || b.hi[i] < a.lo[i]) return false;
    return true;
}
// Brings the ray into the box's unrotated frame and intersects the entry and exit distances of the
// three slabs. With half size 1, local origin z = -5 and direction +z, the z slab gives 4 and 6,
// so t is 4. Rotation keeps lengths, so t is also the world distance for a unit dir.
bool rayBox(const Collider& c, const Vec3& origin, const Vec3& dir, float& t) {
    const SceneObject& o = c.object();
    const Quat inv = glm::inverse(o.rotation());
    const Vec3 s = o.lossyScale();
    const Vec3 centre = o.transformPoint(c.center);
    const Vec3 lo = inv * (origin - centre);
    const Vec3 ld = inv * dir;
    const Vec3 half = c.size * s * 0.5f;
    float t0 = -1e30f, t1 = 1e30f;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this slab would divide by almost 0; it either misses or the slab sets
        // no limit on t.
        if (std::abs(ld[i]) < 1e-9f) {
            if (lo[i] < -half[i] || lo[i] > half[i]) return false;
            continue;
        }
        float a = (-half[i] - lo[i]) / ld[i], b = (half[i] - lo[i]) / ld[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    if (t0 < 0) return false;  // starts inside: not reported
    t = t0;
    return true;
}
// Solves for the nearer root and relies on dir having length 1. From 5 units in front of a sphere
// of radius 1, b is -5, cc is 24 and disc is 1, so t is 5 - 1 = 4. A negative cc means the origin
// lies inside, which is no hit, as for boxes; a positive b means the ray points away.
bool raySphere(const Collider& c, const Vec3& origin, const Vec3& dir, float& t) {
    const SceneObject& o = c.object();
    const Vec3 s = o.lossyScale();
    const float r = c.radius * std::max({s.x, s.y, s.z});
    const Vec3 m = origin - o.transformPoint(c.center);
    const float b = glm::dot(m, dir), cc = glm::dot(m, m) - r * r;
    if (cc < 0) return false;
    const float disc = b * b - cc;
    if (disc < 0 || b > 0) return false;
    t = -b - std::sqrt(disc);
    return true;
}
}  // namespace

bool raycast(World& world, const Vec3& origin, const Vec3& direction, float range, RayHit& hit) {
    const float len = glm::length(direction);
    // Written as a negated comparison so that a NaN length is rejected too.
    if (!(len > 1e-9f) || !std::isfinite(len)) {
        logError("raycast: zero or invalid direction");
        return false;
    }
    const Vec3 dir = direction / len;
    bool any = false;
    for (Collider* c : world.findComponents<Collider>()) {
        if (c->isTrigger || !c->isActiveAndEnabled()) continue;
        float t = 0;
        if (!(c->shape == "sphere" ? raySphere(*c, origin, dir, t) : rayBox(*c, origin, dir, t))) continue;
        // hit is written only for a nearer collider, so at equal distance the first one found
        // stays, and hit is left untouched when nothing is struck.
        if (t > range || (any && t >= hit.distance)) continue;
        hit = {c, t, origin + dir * t};
        any = true;
    }
    return any;
}

void InterimPhysics::physicsStep(World& world, double) {
    std::vector<Collider*> all = world.findComponents<Collider>();
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> now;
    for (Collider* t : all) {
        if (!t->isTrigger || !t->isActiveAndEnabled()) continue;
        const Bounds tb = boundsOf(*t);
        for (Collider* o : all) {
            if (o == t || !o->isActiveAndEnabled() || &o->object() == &t->object()) continue;
            if (overlap(tb, boundsOf(*o))) now.emplace_back(t, o);
        }
    }
    for (auto& [t, o] : now) {
        const bool was = std::any_of(touching_.begin(), touching_.end(),
                                     [&](const auto& p) { return p.first == t && p.second == o; });
        if (was) continue;
        // Enter goes to both sides' components.
        std::vector<Ref<Component>> targets;
        // The components are copied into Refs first, since an onTriggerEnter handler may change
        // the list being walked; each Ref is then tested again right before its call.
        for (const auto& c : t->object().components()) targets.emplace_back(c.get());
        for (auto& r : targets)
            if (Component* c = r.get(); c && c->isActiveAndEnabled() && o.get()) c->onTriggerEnter(*o.get());
        targets.clear();
        if (!o.get() || !t.get()) continue;
        for (const auto& c : o->object().components()) targets.emplace_back(c.get());
        for (auto& r : targets)
            if (Component* c = r.get(); c && c->isActiveAndEnabled() && t.get()) c->onTriggerEnter(*t.get());
    }
    touching_ = std::move(now);
}

// Drops every pair with c on either side, so a collider that is disabled and enabled again while
// still overlapping counts as a new entry.
void InterimPhysics::forget(Collider* c) {
    touching_.erase(std::remove_if(touching_.begin(), touching_.end(),
                                   [&](const auto& p) { return p.first.get() == c || p.second.get() == c; }),
                    touching_.end());
}

void Collider::onDisable() {
    if (auto* p = world().findSystem<InterimPhysics>()) p->forget(this);
}
void Collider::onDestroy() {
    if (auto* p = world().findSystem<InterimPhysics>()) p->forget(this);
}

}  // namespace quorvel
