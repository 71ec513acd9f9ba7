/*
 * Pushes the object's rigid body once along the object's own up or forward axis on enable, then
 * hides and destroys the object on a timer. onEnable starts both halves.
 */
#include "play/AddForce.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/core/ComponentLog.h"
#include "play/LevelHelpers.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(AddForce)

void AddForce::describe(TypeBuilder<AddForce>& t) {
    t.field("speed", &AddForce::speed).field("actionNo", &AddForce::actionNo);
    t.op("Action", &AddForce::Action).op("OffMesh", &AddForce::OffMesh);
}

void AddForce::onEnable() {
    Action(actionNo);
    invoke("OffMesh", 3);
}

void AddForce::Action(int no) {
    // The strength is drawn anew on each call, so two pushes with the same number can differ.
    const int strength = Random::range(500, 700);
    Vec3 axis{0};
    if (no == 1)
        axis = object().up();
    else if (no == 2)
        axis = object().forward();
    else
        return;
    // Numbers other than 1 and 2 have returned by now, so they log no error even without a body.
    RigidBody* body = getComponent<RigidBody>();
    if (!body) {
        componentError(*this, "Action", "no rigid body");
        return;
    }
    body->addForce(axis * static_cast<float>(strength), ForceMode::Acceleration);
}

void AddForce::OffMesh() {
    if (MeshDrawer* renderer = getComponent<MeshDrawer>()) renderer->setEnabled(false);
    world().destroy(&object());
}

}  // namespace quorvel
