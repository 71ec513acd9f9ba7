/*
 * Copies one flag onto the mesh drawers found from its object at start, replacing what each had;
 * changing `cast` later does nothing by itself.
 */
#include "platform/gfx/ShadowCasting.h"

#include "platform/core/SceneObject.h"
#include "platform/gfx/MeshDrawer.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(ShadowCasting)

void ShadowCasting::describe(TypeBuilder<ShadowCasting>& type) { type.field("cast", &ShadowCasting::cast); }

void ShadowCasting::onStart() {
    for (MeshDrawer* m : object().getComponentsInChildren<MeshDrawer>(true)) m->castShadows = cast;
}

}  // namespace quorvel
