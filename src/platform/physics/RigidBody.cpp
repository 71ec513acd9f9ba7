/*
 * Connects a scene object's body component to its Bullet body. Enabling and disabling adds and
 * removes it in PhysicsWorld, and the other methods look the Bullet body up through body(), which
 * may return null. Reads then give zero or false, and pushes do nothing. Vector setters reject
 * non-finite input with a log line before touching Bullet. Most forces reach Bullet at once, but
 * Acceleration input gathers in the pending fields for PhysicsWorld, a friend class, to use.
 */
#include "platform/physics/RigidBody.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/ShapeChecks.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(RigidBody)

void RigidBody::describe(TypeBuilder<RigidBody>& type) {
    type.field("mass", &RigidBody::mass)
        .field("drag", &RigidBody::drag)
        .field("angularDrag", &RigidBody::angularDrag)
        .field("useGravity", &RigidBody::useGravity)
        .field("isKinematic", &RigidBody::isKinematic)
        .field("freezePositionX", &RigidBody::freezePositionX)
        .field("freezePositionY", &RigidBody::freezePositionY)
        .field("freezePositionZ", &RigidBody::freezePositionZ)
        .field("freezeRotationX", &RigidBody::freezeRotationX)
        .field("freezeRotationY", &RigidBody::freezeRotationY)
        .field("freezeRotationZ", &RigidBody::freezeRotationZ)
        .state("velocity", [](const RigidBody& rb) { return FieldCodec<Vec3>::write(rb.velocity()); })
        .op("sleep", &RigidBody::sleep)
        .op("wakeUp", &RigidBody::wakeUp)
        .check([](const RigidBody& rb, CheckContext& ctx) {
            // Written as a negated test so that NaN, which fails every comparison, is reported
            // too.
            if (!(std::isfinite(rb.mass) && rb.mass > 0)) ctx.error("mass must be positive");
        });
}

void RigidBody::onEnable() { PhysicsWorld::of(world()).addRigidBody(*this); }

void RigidBody::onDisable() {
    // Uses findSystem and a null test, so disabling does nothing when the world has no
    // PhysicsWorld.
    if (PhysicsWorld* p = world().findSystem<PhysicsWorld>()) p->removeRigidBody(*this);
}

// Looks the body up on each call instead of keeping a pointer, so callers must test for null and
// should not store the result.
btRigidBody* RigidBody::body() const {
    if (!isActiveAndEnabled()) return nullptr;
    return PhysicsWorld::of(world()).bodyOf(*this);
}

// Returns false after one error line naming the operation and object; callers must then leave the
// body as it was.
bool RigidBody::check(const char* op, const Vec3& v) const {
    if (shapeFinite(v)) return true;
    logError("RigidBody.", op, " on '", object().name(), "': value ", shape::text(v), " is not finite; ignored");
    return false;
}

Vec3 RigidBody::velocity() const {
    btRigidBody* b = body();
    return b ? fromBt(b->getLinearVelocity()) : Vec3(0);
}

void RigidBody::setVelocity(const Vec3& v) {
    if (!check("setVelocity", v)) return;
    if (btRigidBody* b = body(); b && !isKinematic) {
        // setLinearVelocity does not apply the linear factor itself, so it is multiplied in here:
        // an axis with factor 0 gets velocity 0.
        b->setLinearVelocity(toBt(v) * b->getLinearFactor());
        // Bullet does not move a sleeping body, so the new velocity would have no effect without
        // waking it.
        b->activate(true);
    }
}

Vec3 RigidBody::angularVelocity() const {
    btRigidBody* b = body();
    return b ? fromBt(b->getAngularVelocity()) : Vec3(0);
}

void RigidBody::setAngularVelocity(const Vec3& w) {
    if (!check("setAngularVelocity", w)) return;
    if (btRigidBody* b = body(); b && !isKinematic) {
        b->setAngularVelocity(toBt(w) * b->getAngularFactor());
        b->activate(true);
    }
}

void RigidBody::addForce(const Vec3& f, ForceMode mode) {
    if (!check("addForce", f)) return;
    btRigidBody* b = body();
    if (!b || isKinematic) return;
    b->activate(true);
    // Bullet's force and impulse calls apply the linear factor themselves, while VelocityChange
    // sets the velocity directly and must multiply it in. Acceleration only adds to a sum: two
    // calls with (0, 2, 0) leave (0, 4, 0) pending.
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(toBt(f)); break;
        case ForceMode::Acceleration: pendingAccel_ += f; break;
        case ForceMode::Impulse: b->applyCentralImpulse(toBt(f)); break;
        case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + toBt(f) * b->getLinearFactor()); break;
    }
}

void RigidBody::addTorque(const Vec3& t, ForceMode mode) {
    if (!check("addTorque", t)) return;
    btRigidBody* b = body();
    if (!b || isKinematic) return;
    b->activate(true);
    // Mirrors addForce: torque and impulse go through Bullet, which applies the angular factor,
    // and VelocityChange multiplies it in by hand.
    switch (mode) {
        case ForceMode::Force: b->applyTorque(toBt(t)); break;
        case ForceMode::Acceleration: pendingAngularAccel_ += t; break;
        case ForceMode::Impulse: b->applyTorqueImpulse(toBt(t)); break;
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + toBt(t) * b->getAngularFactor());
            break;
    }
}

void RigidBody::addExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    // The test radius >= 0 sits inside a negation so that a NaN radius is refused as well. Zero is
    // allowed and has a meaning of its own below.
    if (!check("addExplosionForce", position) || !std::isfinite(force) || !std::isfinite(upwardsModifier) ||
        !(radius >= 0 && std::isfinite(radius))) {
        logError("RigidBody.addExplosionForce on '", object().name(), "': force ", force, ", radius ", radius,
                 " or upwards ", upwardsModifier, " is not valid; ignored");
        return;
    }
    btRigidBody* b = body();
    if (!b) return;
    const Vec3 at = fromBt(b->getCenterOfMassPosition());
    // Only the direction uses this lowered point; the distance below is still taken from the real
    // position. With the blast at the origin, upwardsModifier 2 and a body at (3, 1, 0), the push
    // points along (3, 3, 0), 45 degrees upwards.
    const Vec3 source = position - Vec3(0, upwardsModifier, 0);
    const Vec3 d = at - source;
    const float dist = glm::length(at - position);
    if (radius > 0 && dist > radius) return;
    // At distance 4 with radius 10 the factor is 0.6, so a force of 100 arrives as 60. Radius 0
    // turns off both the cutoff and the falloff.
    const float falloff = radius > 0 ? 1 - dist / radius : 1;
    // A body exactly on the source has no direction, and normalizing a zero vector would give NaN,
    // so it is pushed straight up.
    const Vec3 dir = glm::dot(d, d) > 1e-12f ? glm::normalize(d) : kUp;
    addForce(dir * force * falloff, mode);
}

void RigidBody::movePosition(const Vec3& p) {
    if (!check("movePosition", p)) return;
    // The move goes through the object's transform, not the Bullet body, which is only woken here.
    object().setPosition(p);
    if (btRigidBody* b = body()) b->activate(true);
}

void RigidBody::moveRotation(const Quat& q) {
    object().setRotation(q);
    if (btRigidBody* b = body()) b->activate(true);
}

void RigidBody::sleep() {
    if (btRigidBody* b = body(); b && !isKinematic) {
        // Velocities are cleared before the state changes; otherwise the body would carry on with
        // its old motion when woken.
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
    }
}

void RigidBody::wakeUp() {
    if (btRigidBody* b = body()) b->activate(true);
}

bool RigidBody::isSleeping() const {
    btRigidBody* b = body();
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::setMass(float m) {
    if (!(std::isfinite(m) && m > 0)) {
        logError("RigidBody.setMass on '", object().name(), "': mass ", m, " must be positive and finite; ignored");
        return;
    }
    // The field is stored even with no body or a kinematic one; only a dynamic body has its Bullet
    // mass changed right away.
    mass = m;
    if (btRigidBody* b = body(); b && !isKinematic) {
        btVector3 inertia(0, 0, 0);
        b->getCollisionShape()->calculateLocalInertia(m, inertia);
        // Bullet reads zero inertia as infinite, which would stop the body from rotating. A mass
        // of 5 falls back to 0.5 on each axis.
        if (inertia.isZero()) inertia = btVector3(1, 1, 1) * m * 0.1f;
        b->setMassProps(m, inertia);
        // Recomputes the world-space inertia from the values just set, so torques applied before
        // the next step already use them.
        b->updateInertiaTensor();
    }
}

}  // namespace quorvel
