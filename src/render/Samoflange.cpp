/*
 * Scales the turn by frame time, so the speed does not depend on the frame rate: a 0.02 s frame
 * adds 0.6 degrees.
 */
#include "render/Samoflange.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Samoflange)

void Samoflange::describe(TypeBuilder<Samoflange>&) {}

void Samoflange::onFrame() { object().rotateLocal(Vec3(30 * time().delta, 0, 0)); }

}  // namespace quorvel
