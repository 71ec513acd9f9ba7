/*
 * Schedules its own detachment 0.3 s after creation; the call names the operation, so the string
 * must match the one registered in describe.
 */
#include "play/CasingScript.h"

#include "platform/core/SceneObject.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(CasingScript)

void CasingScript::describe(TypeBuilder<CasingScript>& t) { t.op("DetachParent", &CasingScript::DetachParent); }

void CasingScript::onCreate() { invoke("DetachParent", 0.3); }

void CasingScript::DetachParent() { object().setParent(nullptr, true); }

}  // namespace quorvel
