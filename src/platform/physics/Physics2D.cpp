/*
 * Gives each built 2D shape a static Box2D body and finds shapes under a point by asking Box2D for
 * fixtures there. add() only queues a shape; sync(), which each point query runs first, builds the
 * queued shapes and moves the bodies of objects whose pose changed. A shape's slot_ and its body's
 * user data hold the same slot number, which leads from a found fixture back to its shape.
 */
#include "platform/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/FlatShape.h"

namespace quorvel {

struct Physics2D::Entry {
    Ref<FlatShape> collider;
    Ref<SceneObject> node;
    b2Body* body = nullptr;
    // The object's pose version when the body was last placed; a different value makes sync() look
    // at the entry again.
    std::uint64_t version = 0;
    Vec2 builtScale{1};
};

namespace {
b2Transform poseOf(const SceneObject& o) {
    const Vec3 p = o.position();
    // A quarter turn about Z takes the X axis to (0, 1), and atan2(1, 0) gives pi/2.
    const Vec3 x = o.rotation() * kRight;  // angle about Z from where the X axis points
    return b2Transform(b2Vec2(p.x, p.y), b2Rot(std::atan2(x.y, x.x)));
}
}  // namespace

Physics2D::Physics2D() : world_(std::make_unique<b2World>(b2Vec2(0, 0))) {}

Physics2D::~Physics2D() {
    // Shapes may outlive this system, so their slot and queue marks are cleared; a stale queued_
    // would make add() ignore the shape.
    for (auto& e : slots_)
        if (e)
            if (FlatShape* c = e->collider.get()) c->slot_ = 0;
    for (auto& r : dirty_)
        if (FlatShape* c = r.get()) c->queued_ = false;
}

std::size_t Physics2D::colliderCount() const { return slots_.size(); }

// A world that is never queried (no tap on a 2D collider) still enables shapes at every
// scene load: each is queued once, and the list drops the shapes destroyed or turned off
// meanwhile before it grows, so it stays as long as the shapes that wait.
void Physics2D::add(FlatShape& c) {
    if (c.queued_) return;
    if (dirty_.size() == dirty_.capacity())
        std::erase_if(dirty_, [](const Ref<FlatShape>& r) {
            FlatShape* s = r.get();
            if (s && s->isActiveAndEnabled()) return false;
            // Lets the dropped shape be queued again when it is next enabled.
            if (s) s->queued_ = false;
            return true;
        });
    c.queued_ = true;
    dirty_.emplace_back(&c);
}

void Physics2D::remove(FlatShape& c) {
    Entry* e = slots_.get(c.slot_);
    if (!e) return;
    world_->DestroyBody(e->body);
    slots_.remove(c.slot_);
    c.slot_ = 0;
}

void Physics2D::build(FlatShape& c) {
    // The shape may have been turned off or already built while it waited in the queue.
    if (c.slot_ || !c.isActiveAndEnabled()) return;
    SceneObject& o = c.object();
    const Vec2 scale(o.lossyScale());
    std::unique_ptr<b2Shape> shape = c.makeShape(scale);
    if (!shape) return;
    auto e = std::make_unique<Entry>();
    e->collider = &c;
    e->node = &o;
    b2BodyDef def;
    def.type = b2_staticBody;
    const b2Transform t = poseOf(o);
    def.position = t.p;
    def.angle = t.q.GetAngle();
    e->body = world_->CreateBody(&def);
    b2FixtureDef fd;
    fd.shape = shape.get();
    fd.isSensor = true;
    e->body->CreateFixture(&fd);  // Box2D copies the shape
    e->version = o.poseVersion();
    e->builtScale = scale;
    // Kept because the entry is moved away before its slot number is known.
    b2Body* body = e->body;
    c.slot_ = slots_.add(std::move(e));
    body->GetUserData().pointer = c.slot_;
}

void Physics2D::sync() {
    auto dirty = std::move(dirty_);
    dirty_.clear();
    for (auto& r : dirty)
        if (FlatShape* c = r.get()) {
            c->queued_ = false;
            build(*c);
        }
    // Bodies built just above already have their current pose, so with no newer pose version there
    // is nothing to move.
    if (SceneObject::latestPoseVersion() == seenPoseVersion_) return;
    for (std::uint32_t i = 1; i < slots_.capacity(); ++i) {
        Entry* e = slots_.get(i);
        SceneObject* o = e ? e->node.get() : nullptr;
        if (!o || o->poseVersion() == e->version) continue;
        // The scale is baked into the fixture, so a new scale needs a new body, while a move or
        // turn only needs a new transform.
        if (Vec2(o->lossyScale()) != e->builtScale) {
            FlatShape* c = e->collider.get();
            remove(*c);
            build(*c);
            continue;
        }
        const b2Transform t = poseOf(*o);
        e->body->SetTransform(t.p, t.q.GetAngle());
        e->version = o->poseVersion();
    }
    seenPoseVersion_ = SceneObject::latestPoseVersion();
}

std::vector<FlatShape*> Physics2D::overlapPointAll(const Vec2& point, std::uint32_t layerMask) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
        logError("Physics2D.overlapPoint: point (", point.x, ", ", point.y, ") is not finite");
        return {};
    }
    sync();
    struct Query : b2QueryCallback {
        b2Vec2 p;
        std::vector<b2Fixture*> found;
        bool ReportFixture(b2Fixture* f) override {
            // The box query reports fixtures by their bounding boxes, so the exact shape is tested
            // here; returning true continues the search.
            if (f->TestPoint(p)) found.push_back(f);
            return true;
        }
    } q;
    q.p = b2Vec2(point.x, point.y);
    b2AABB box;
    box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
    world_->QueryAABB(&q, box);
    std::vector<FlatShape*> out;
    for (b2Fixture* f : q.found) {
        const Entry* e = slots_.get(static_cast<std::uint32_t>(f->GetBody()->GetUserData().pointer));
        FlatShape* c = e ? e->collider.get() : nullptr;
        // Layer 3 passes when bit 3 of the mask is set; the & 31 keeps the shift inside the 32
        // bits.
        if (c && (layerMask >> (c->object().layer() & 31) & 1u)) out.push_back(c);
    }
    // Shapes at equal z keep the order in which Box2D reported them.
    std::stable_sort(out.begin(), out.end(), [](FlatShape* a, FlatShape* b) {
        return a->object().position().z < b->object().position().z;
    });
    return out;
}

FlatShape* Physics2D::overlapPoint(const Vec2& point, std::uint32_t layerMask) {
    auto all = overlapPointAll(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

}  // namespace quorvel
