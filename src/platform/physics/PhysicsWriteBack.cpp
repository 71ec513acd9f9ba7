// Poses between nodes and bodies: stepped bodies written back to their nodes (the order is in
// PhysicsWorld::writeBack), and movers that move themselves.
#include "platform/physics/PhysicsInternal.h"

namespace quorvel {

int PhysicsWorld::nodeDepth(const SceneObject& node) {
    int depth = 0;
    for (const SceneObject* p = node.parent(); p; p = p->parent()) ++depth;
    return depth;
}

void PhysicsWorld::writePose(Entry& e) {
    SceneObject* node = e.node.get();
    if (!node) return;
    const btTransform& t = e.object->getWorldTransform();
    const Vec3 p = fromBt(t.getOrigin());
    const Quat q = fromBt(t.getRotation());
    SceneObject* parent = node->parent();
    if (!parent) {
        node->setLocalPose(p, q);
    } else {
        // Into the parent's frame (parents are written first, so its pose is current): its
        // world matrix is affine, so only the 3x3 part needs inverting.
        const Mat4& world = parent->worldMatrix();
        const Vec3 local = glm::inverse(glm::mat3(world)) * (p - Vec3(world[3]));
        node->setLocalPose(local, glm::inverse(parent->rotation()) * q);
    }
    e.version = node->poseVersion();
}

bool PhysicsWorld::posesInSync() const { return seenPoseVersion_ == SceneObject::latestPoseVersion(); }

void PhysicsWorld::moved(Shape& c, bool wasInSync) {
    moved(c);
    // Only this childless node moved since everything was in step, and its body followed it.
    if (wasInSync && c.object().children().empty() && c.object().poseVersion() == SceneObject::latestPoseVersion())
        if (Entry* e = entry(c.entry_); e && e->version == c.object().poseVersion()) seenPoseVersion_ = e->version;
}

}  // namespace quorvel
