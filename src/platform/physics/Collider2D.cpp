/*
 * Keeps a 2D collider in its world's Physics2D while it is enabled, and swaps it out and in again
 * when its fields change.
 */
#include "platform/physics/Collider2D.h"

#include <box2d/box2d.h>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/Physics2D.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Collider2D)

void Collider2D::describe(TypeBuilder<Collider2D>& type) {
    type.field("offset", &Collider2D::offset).field("isTrigger", &Collider2D::isTrigger);
}

void Collider2D::onEnable() { Physics2D::of(world()).add(*this); }

void Collider2D::onDisable() {
    if (Physics2D* p = world().findSystem<Physics2D>()) p->remove(*this);
}

void Collider2D::refresh() {
    // A disabled collider needs no rebuild; onEnable adds it later.
    if (!isActiveAndEnabled()) return;
    Physics2D& p = Physics2D::of(world());
    // Removal comes first, so the collider is not entered twice.
    p.remove(*this);
    p.add(*this);
}

void Collider2D::reportBad(const std::string& what) const {
    logError(typeName(), " on '", object().name(), "': ", what, "; collider left out of the 2D world");
}

}  // namespace quorvel
