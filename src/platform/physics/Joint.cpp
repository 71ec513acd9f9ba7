/*
 * Keeps a joint component in step with PhysicsWorld: enabling adds it, disabling removes it, and
 * refresh does both in turn so that changed fields take effect. The frames helper serves
 * subclasses, which build the Bullet constraint itself from one world-space frame expressed in
 * each body's space. The load check reports a joint tied to its own body or an anchor that is not
 * finite.
 */
#include "platform/physics/Joint.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace quorvel {
namespace {
bool shapeFiniteAnchor(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

QUORVEL_REGISTER_COMPONENT(Joint)

void Joint::describe(TypeBuilder<Joint>& type) {
    type.field("connectedBody", &Joint::connectedBody)
        .field("anchor", &Joint::anchor)
        .field("enableCollision", &Joint::enableCollision)
        .loadCheck([](const Joint& j, CheckContext& ctx) {
            const RigidBody* own = j.object().getComponent<RigidBody>();
            if (own && j.connectedBody.get() == own)
                ctx.error("connectedBody: the joint is tied to its own body");
            if (!shapeFiniteAnchor(j.anchor)) ctx.error("anchor: not finite");
        });
}

Joint::Joint() = default;
Joint::~Joint() = default;

void Joint::frames(const btRigidBody& a, const btRigidBody* b, const Vec3& anchor, const Vec3& axis,
                   const Vec3& frameMain, btTransform& frameA, btTransform& frameB) {
    const Quat q = glm::rotation(frameMain, glm::normalize(axis));
    const btTransform w(btQuaternion(q.x, q.y, q.z, q.w), btVector3(anchor.x, anchor.y, anchor.z));
    // The inverse rewrites the shared world frame in body space: an unrotated body at x = 3 with
    // the anchor at x = 5 gets a local origin of x = 2. Without b the world is the second space,
    // so w is used unchanged.
    frameA = a.getWorldTransform().inverse() * w;
    frameB = b ? b->getWorldTransform().inverse() * w : w;
}

void Joint::onEnable() { PhysicsWorld::of(world()).addJoint(*this); }

void Joint::onDisable() {
    if (PhysicsWorld* p = world().findSystem<PhysicsWorld>()) p->removeJoint(*this);
}

void Joint::refresh() {
    if (!isActiveAndEnabled()) return;
    PhysicsWorld& p = PhysicsWorld::of(world());
    p.removeJoint(*this);
    p.addJoint(*this);
}

}  // namespace quorvel
