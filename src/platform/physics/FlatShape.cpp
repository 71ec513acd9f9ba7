/*
 * Ties the life of a 2D shape in Physics2D to its component being enabled; derived classes supply
 * the geometry through makeShape.
 */
#include "platform/physics/FlatShape.h"

#include <box2d/box2d.h>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/Physics2D.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(FlatShape)

void FlatShape::describe(TypeBuilder<FlatShape>& type) {
    type.field("offset", &FlatShape::offset).field("isTrigger", &FlatShape::isTrigger);
}

void FlatShape::onEnable() { Physics2D::of(world()).add(*this); }

void FlatShape::onDisable() {
    if (Physics2D* p = world().findSystem<Physics2D>()) p->remove(*this);
}

void FlatShape::refresh() {
    // Field changes made while disabled wait for onEnable.
    if (!isActiveAndEnabled()) return;
    Physics2D& p = Physics2D::of(world());
    // The old entry goes first, so add() starts from a shape that is out of the world.
    p.remove(*this);
    p.add(*this);
}

void FlatShape::reportBad(const std::string& what) const {
    logError(typeName(), " on '", object().name(), "': ", what, "; collider left out of the 2D world");
}

}  // namespace quorvel
