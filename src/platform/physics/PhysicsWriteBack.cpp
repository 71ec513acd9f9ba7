// Writing stepped bodies back to their nodes (the order is in PhysicsWorld::writeBack).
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
    node->setPosition(fromBt(t.getOrigin()));
    node->setRotation(fromBt(t.getRotation()));
    e.version = node->poseVersion();
}

}  // namespace quorvel
