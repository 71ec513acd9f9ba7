/*
 * Applies x, y and z as one local rotation each frame; the zero defaults leave the object still.
 */
#include "play/Rotate.h"

#include "platform/core/SceneObject.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Rotate)

void Rotate::describe(TypeBuilder<Rotate>& t) { t.field("x", &Rotate::x).field("y", &Rotate::y).field("z", &Rotate::z); }

void Rotate::onFrame() { object().rotateLocal(Vec3{x, y, z}); }

}  // namespace quorvel
