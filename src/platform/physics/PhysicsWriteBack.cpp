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
        // The parent's world pose inverted once (parents are written first, so it is current).
        const Mat4 toParent = glm::inverse(parent->worldMatrix());
        node->setLocalPose(Vec3(toParent * Vec4(p, 1)), glm::inverse(parent->rotation()) * q);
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
