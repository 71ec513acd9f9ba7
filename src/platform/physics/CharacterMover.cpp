/*
 * Moves an upright capsule by sweeping it through the Bullet world and working out where it may
 * end up. A call to move() runs attempt(), which lifts for a step, slides sideways, then comes
 * down again; slide() and attempt() both rest on sweep(). The resulting flags are kept, and the
 * next move reads them to decide whether it may step up or snap down. Root motion enters through
 * takeRootMotion(), which adds a fall and hands the sum to move().
 */
#include "platform/physics/CharacterMover.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/CapsuleShape.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/ShapeChecks.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(CharacterMover)

namespace {
// Shared by all movers; sweeps that return before reaching Bullet are not counted.
std::uint64_t sweepsMade = 0;
}  // namespace

void CharacterMover::describe(TypeBuilder<CharacterMover>& type) {
    type.field("height", &CharacterMover::height)
        .field("radius", &CharacterMover::radius)
        .field("slopeLimit", &CharacterMover::slopeLimit)
        .field("stepOffset", &CharacterMover::stepOffset)
        .field("skinWidth", &CharacterMover::skinWidth)
        .field("minMoveDistance", &CharacterMover::minMoveDistance)
        .state("isGrounded", [](const CharacterMover& m) { return Json(m.isGrounded()); })
        .state("velocity", [](const CharacterMover& m) { return FieldCodec<Vec3>::write(m.velocity()); })
        .state("fallSpeed", [](const CharacterMover& m) { return Json(m.fallSpeed_); })
        .loadCheck([](const CharacterMover& m, CheckContext& ctx) {
            if (!(std::isfinite(m.height) && std::isfinite(m.radius) && m.radius > 0))
                ctx.error(fmt::format("radius: {} must be positive and finite", m.radius));
            else if (!(m.height >= 2 * m.radius))
                ctx.error(fmt::format("height: {} is less than twice the radius {}", m.height, m.radius));
        });
}

std::uint64_t CharacterMover::sweepCount() { return sweepsMade; }

void CharacterMover::takeRootMotion(const Vec3& displacement, float dt) {
    if (!shape::finite(displacement)) {
        move(displacement);  // reports it
        return;
    }
    if (!(dt > 0)) {  // a frozen frame: no fall, and a still clip moves nothing
        if (displacement != Vec3(0)) move(displacement);
        return;
    }
    // This is the ground state left by the previous move, so the first frame past a ledge still
    // has no fall.
    if (isGrounded()) {
        fallSpeed_ = 0;
    } else {
        // Upward gravity counts as zero. The speed grows before it is used: with gravity -10 and
        // dt 0.1, the first airborne frame reaches 1 m/s and falls 0.1 m.
        const float g = std::max(0.0f, -PhysicsWorld::of(world()).gravity().y);
        fallSpeed_ = std::min(fallSpeed_ + g * dt, kMaxFallSpeed);
    }
    move(displacement - Vec3(0, fallSpeed_ * dt, 0));
    // The move has just renewed the flags, so a landing clears the speed at once and the next fall
    // starts from rest.
    if (isGrounded()) fallSpeed_ = 0;
}

namespace {
constexpr int kSlideIterations = 4;

// Keeps the closest hit that really opposes the motion, so a capsule resting against a surface can
// still leave it or glide along it.
struct MoverSweep : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* self;
    const PhysicsWorld* world;
    int layer;
    btVector3 dir;
    MoverSweep(const btVector3& a, const btVector3& b, const btCollisionObject* s, const PhysicsWorld* w, int l)
        : ClosestConvexResultCallback(a, b), self(s), world(w), layer(l), dir((b - a).normalized()) {}
    // Replaces Bullet's group and mask test: the mover itself, objects without contact response
    // and objects without an entry are passed through, and the layer table decides the rest.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || o->hasContactResponse() == false) return false;
        const PhysicsWorld::Entry* e = entryOf(o);
        return e && world->layersCollide(layer, e->layer);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // The direction is in world space, so a local normal must be rotated before the two are
        // compared.
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                               : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                     r.m_hitNormalLocal;
        // Surfaces we move away from or along do not stop us.
        if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
        // The normal is stored in world space and the base is told so, or it would be rotated
        // twice.
        r.m_hitNormalLocal = n;
        return ClosestConvexResultCallback::addSingleResult(r, true);
    }
};
}  // namespace

std::unique_ptr<btCollisionShape> CharacterMover::makeShape(const Vec3& scale) const {
    const Vec3 s = shape::absScale(scale);
    const float r = radius * std::max(s.x, s.z), h = height * s.y;
    if (!shape::positive(r) || !shape::positive(h) || !shape::finite(center)) {
        reportBad(fmt::format("radius {} and height {} at scale {} must be positive and finite", radius, height,
                              shape::text(scale)));
        return nullptr;
    }
    return makeCapsuleShape(r, h);
}

// The offset is scaled but not rotated, as the capsule stays upright; move() subtracts the same
// term to get back to the object's position.
Vec3 CharacterMover::capsuleCenter() const { return object().position() + center * object().lossyScale(); }

bool CharacterMover::walkable(const Vec3& n) const {
    // A limit of 45 degrees needs n.y of about 0.707; the small tolerance lets a slope exactly at
    // the limit pass.
    return n.y >= std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f))) - 1e-4f;
}

CharacterMover::Sweep CharacterMover::sweep(const Vec3& from, const Vec3& motion) const {
    Sweep out;
    const float len = glm::length(motion);
    if (len < 1e-6f) return out;
    PhysicsWorld& pw = PhysicsWorld::of(world());
    // Inside a move the world was brought up to date once, at its start.
    const btCollisionObject* self = sweepSelf_ ? sweepSelf_ : pw.objectOf(*this);
    if (!self) return out;
    ++sweepsMade;
    // convexSweepTest needs a convex shape, so a compound is unwrapped to its first child, which
    // must be the capsule.
    const auto* capsule = static_cast<const btConvexShape*>(
        self->getCollisionShape()->isCompound()
            ? static_cast<const btCompoundShape*>(self->getCollisionShape())->getChildShape(0)
            : self->getCollisionShape());
    const btVector3 a = toBt(from), b = toBt(from + motion);
    MoverSweep cb(a, b, self, &pw, object().layer());
    pw.collisionWorld().convexSweepTest(capsule, btTransform(btQuaternion::getIdentity(), a),
                                        btTransform(btQuaternion::getIdentity(), b), cb);
    if (!cb.hasHit()) return out;
    out.hit = true;
    // The fraction becomes metres: 0.25 of a 2 m motion is 0.5.
    out.distance = cb.m_closestHitFraction * len;
    out.normal = glm::normalize(fromBt(cb.m_hitNormalWorld));
    out.point = fromBt(cb.m_hitPointWorld);
    return out;
}

float CharacterMover::halfHeight() const { return height * std::abs(object().lossyScale().y) * 0.5f; }

bool CharacterMover::standsOn(const Sweep& s, const Vec3& axis, float startFeet) const {
    if (walkable(s.normal)) return true;
    // Only an edge within stepOffset of where the move started can be stood on.
    if (s.point.y - startFeet > stepOffset + skinWidth) return false;
    // The rounded bottom on an edge reports a slanted normal: look at the face beyond the edge.
    Vec3 away = s.point - axis;
    away.y = 0;
    // A contact right under the axis leaves this near zero, and the ray then goes straight down at
    // the contact.
    if (glm::dot(away, away) > 1e-10f) away = glm::normalize(away);
    PhysicsWorld& pw = PhysicsWorld::of(world());
    // The ray starts 0.1 above the contact and reaches 0.1 below it, 0.02 past the edge, to find
    // the top face.
    auto hit = pw.raycast(s.point + away * 0.02f + Vec3(0, 0.1f, 0), Vec3(0, -1, 0), 0.2f,
                          pw.collisionMaskOf(object().layer()));
    return hit && walkable(hit->normal);
}

// Advances to the first hit, takes the blocked part out of the remaining motion and tries again.
// After kSlideIterations rounds what is left is dropped, which ends the loop in tight corners.
Vec3 CharacterMover::slide(Vec3 pos, Vec3 motion, int& flags, bool horizontal) const {
    for (int i = 0; i < kSlideIterations; ++i) {
        const float len = glm::length(motion);
        if (len < 1e-5f) break;
        const Sweep s = sweep(pos, motion);
        if (!s.hit) {
            pos += motion;
            break;
        }
        const Vec3 dir = motion / len;
        // Stops skinWidth short of the surface: a hit at 0.5 with skin 0.02 advances 0.48. Inside
        // the gap it stays put instead of backing off.
        const float advance = std::max(0.0f, s.distance - skinWidth);
        pos += dir * advance;
        Vec3 n = s.normal;
        if (n.y > 0.1f)
            flags |= CollisionBelow;
        else if (n.y < -0.1f)
            flags |= CollisionAbove;
        else
            flags |= CollisionSides;
        if (horizontal && !walkable(n)) {
            // Too steep to climb: push back only sideways, like a wall.
            n.y = 0;
            // A normal pointing straight down, as from a ceiling, has no sideways part left to
            // slide along.
            if (glm::dot(n, n) < 1e-8f) break;
            n = glm::normalize(n);
            flags = (flags & ~CollisionBelow) | CollisionSides;
        }
        Vec3 rest = dir * (len - advance);
        // With 0.3 along X and 0.4 along Z left, a wall of normal (-1, 0, 0) removes the X part
        // and keeps 0.4 along Z.
        rest -= n * glm::dot(rest, n);
        // Sideways slides may climb but not sink; attempt() handles the way down.
        if (horizontal) rest.y = std::max(rest.y, 0.0f);
        motion = rest;
    }
    return pos;
}

// Tries one complete move without touching the object, so move() can throw the result away and try
// again.
CharacterMover::Attempt CharacterMover::attempt(const Vec3& start, const Vec3& horizontal, float vertical,
                                                          float stepUp, bool snap) const {
    Attempt a;
    a.pos = start;
    float raised = 0;
    if (stepUp > 0) {
        const Sweep s = sweep(a.pos, Vec3(0, stepUp, 0));
        // A low ceiling cuts the lift short, and only the height really gained is taken back
        // below.
        raised = s.hit ? std::max(0.0f, s.distance - skinWidth) : stepUp;
        a.pos.y += raised;
    }
    a.pos = slide(a.pos, horizontal, a.flags, true);
    if (vertical > 0) a.pos = slide(a.pos, Vec3(0, vertical, 0), a.flags, false);
    // The lift is undone together with the fall: raised 0.3 and vertical -0.1 give 0.4. Snapping
    // searches stepOffset further, but that extra is used only if ground is found.
    const float down = std::max(0.0f, -vertical) + raised;
    const float reach = down + (snap ? stepOffset : 0);
    if (reach <= 0) return a;
    const Sweep s = sweep(a.pos, Vec3(0, -reach, 0));
    // Feet are measured from the start of the move, not from the lifted position, so the lift does
    // not add to the permitted step height.
    if (s.hit && standsOn(s, a.pos, start.y - halfHeight())) {
        a.pos.y -= std::max(0.0f, s.distance - skinWidth);
        a.flags |= CollisionBelow;
    } else if (s.hit && s.distance <= down + skinWidth) {
        // Landing on a steep face: slide down along it.
        a.steep = true;
        a.pos = slide(a.pos, Vec3(0, -down, 0), a.flags, false);
    } else if (down > 0) {
        a.pos.y -= down;
    }
    return a;
}

int CharacterMover::move(const Vec3& motion) {
    if (!shape::finite(motion)) {
        logError("CharacterMover.move on '", object().name(), "': motion ", shape::text(motion),
                 " is not finite; not moved");
        return CollisionNone;
    }
    // The capsule may not be in step with the world yet, so sync() runs first and inWorld() is
    // then asked again before giving up.
    if (!isActiveAndEnabled() || !inWorld()) {
        PhysicsWorld::of(world()).sync();
        if (!inWorld()) {
            logError("CharacterMover.move on '", object().name(), "': the controller is disabled; not moved");
            return CollisionNone;
        }
    }
    // Too short a move leaves position and velocity alone and returns the earlier flags; the
    // default of 0 skips none.
    if (glm::length(motion) < minMoveDistance) return flags_;
    PhysicsWorld& physics = PhysicsWorld::of(world());
    sweepSelf_ = physics.objectOf(*this);
    // Read before setPosition, so that moved() is told the state from before this change.
    const bool wasInSync = physics.posesInSync();
    const Vec3 start = capsuleCenter();
    const Vec3 horizontal(motion.x, 0, motion.z);
    const bool onGround = isGrounded();
    const bool walking = glm::dot(horizontal, horizontal) > 1e-12f;
    // Stepping needs ground, sideways motion and no real upward motion, so a jump neither steps
    // nor snaps.
    const float stepUp = onGround && walking && motion.y <= 0.001f ? stepOffset : 0;
    const bool snap = onGround && motion.y <= 0;
    Attempt a = attempt(start, horizontal, motion.y, stepUp, snap);
    // A lift that came down on a steep face would help climb it, so the move is redone from the
    // start without one.
    if (stepUp > 0 && a.steep) a = attempt(start, horizontal, motion.y, 0, snap);
    sweepSelf_ = nullptr;
    object().setPosition(a.pos - center * object().lossyScale());
    physics.moved(*this, wasInSync);
    const float dt = time().delta;
    // Uses the distance really covered: 0.5 m in 0.1 s is 5 m/s, even if 1 m was asked for.
    velocity_ = dt > 0 ? (a.pos - start) / dt : Vec3(0);
    flags_ = a.flags;
    return flags_;
}

void CharacterMover::teleport(const Vec3& position) {
    if (!shape::finite(position)) {
        logError("CharacterMover.teleport on '", object().name(), "': position ", shape::text(position),
                 " is not finite; not moved");
        return;
    }
    object().setPosition(position);
    if (PhysicsWorld* pw = world().findSystem<PhysicsWorld>()) pw->moved(*this);
    // Clearing the state makes the next move start as airborne, without a step or snap, and any
    // fall begins from 0.
    velocity_ = Vec3(0);
    flags_ = CollisionNone;
    fallSpeed_ = 0;
}

}  // namespace quorvel
