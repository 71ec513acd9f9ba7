/*
 * Gathers the triangles of an object's colliders into the bake's shared geometry, giving them all
 * this source's walkable flag.
 */
#include "platform/nav/NavMeshSource.h"

#include "platform/core/SceneObject.h"
#include "platform/nav/NavMeshBuild.h"
#include "platform/physics/Shape.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(NavMeshSource)

void NavMeshSource::describe(TypeBuilder<NavMeshSource>& type) {
    type.field("walkable", &NavMeshSource::walkable).field("includeChildren", &NavMeshSource::includeChildren);
}

void NavMeshSource::collect(NavGeometry& out) const {
    const std::vector<Shape*> colliders =
        includeChildren ? object().getComponentsInChildren<Shape>() : object().getComponents<Shape>();
    std::vector<Vec3> tris;
    for (const Shape* c : colliders) {
        // Skipped colliders neither carry nor block agents in the baked mesh.
        if (!c->enabled() || c->isTrigger || !c->object().activeInHierarchy()) continue;
        // appendTriangles adds to the list, so without this earlier colliders would be added
        // again.
        tris.clear();
        c->appendTriangles(tris);
        out.add(tris, walkable);
    }
}

}  // namespace quorvel
