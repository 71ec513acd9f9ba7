/*
 * Keeps a collider component registered with PhysicsWorld while it is enabled, and gives derived
 * shapes shared help with error reports and box triangles. A changed field takes effect through
 * refresh(), which takes the collider out and adds it again.
 */
#include "platform/physics/Shape.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Shape)

void Shape::describe(TypeBuilder<Shape>& type) {
    type.field("center", &Shape::center)
        .field("isTrigger", &Shape::isTrigger)
        .field("friction", &Shape::friction)
        .field("bounciness", &Shape::bounciness);
}

void Shape::onEnable() { PhysicsWorld::of(world()).addShape(*this); }

void Shape::onDisable() {
    if (PhysicsWorld* p = world().findSystem<PhysicsWorld>()) p->removeShape(*this);
}

void Shape::refresh() {
    // An inactive collider is not registered, so there is nothing to redo; onEnable will add it
    // with the current fields.
    if (!isActiveAndEnabled()) return;
    PhysicsWorld& p = PhysicsWorld::of(world());
    p.removeShape(*this);
    p.addShape(*this);
}

RigidBody* Shape::attachedRigidBody() const {
    // The search starts at the collider's own object and passes over disabled bodies, so an
    // enabled one further up can still be found.
    for (const SceneObject* o = &object(); o; o = o->parent())
        if (RigidBody* rb = o->getComponent<RigidBody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Shape::reportBad(const std::string& what) const {
    logError(typeName(), " on '", object().name(), "': ", what, "; collider left out of the physics world");
}

void Shape::appendBox(std::vector<Vec3>& out, const Vec3& h) const {
    const Mat4& m = object().worldMatrix();
    Vec3 c[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the sign on x, y and z: corner 5 is (+h.x, -h.y, +h.z).
        const Vec3 local = center + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        c[i] = Vec3(m * Vec4(local, 1));
    }
    // Corners run counter-clockwise seen from outside, so normals point outwards unless the
    // object's matrix mirrors. Each face a, b, c, d becomes triangles abc and acd; changing the
    // corner numbering above breaks this table.
    static constexpr int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : kFaces) {
        out.insert(out.end(), {c[f[0]], c[f[1]], c[f[2]]});
        out.insert(out.end(), {c[f[0]], c[f[2]], c[f[3]]});
    }
}

}  // namespace quorvel
