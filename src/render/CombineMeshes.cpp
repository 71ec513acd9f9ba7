#include "render/CombineMeshes.h"

#include <memory>
#include <utility>
#include <vector>

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/ComponentLog.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/gfx/MeshDrawer.h"
#include "render/LODcontrol.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(CombineMeshes)

namespace {

// What the combined meshes would freeze or break: a LOD switch (its models' renderers go off for
// good) or anything animated (the merged copy would not follow it).
void checkSubtree(const SceneObject& o, CheckContext& ctx) {
    if (o.getComponent<LODcontrol>())
        ctx.error("CombineMeshes: '" + o.path() + "' holds a LODcontrol; combining would freeze its models");
    if (o.getComponent<AnimationController>() || o.getComponent<Animation>())
        ctx.error("CombineMeshes: '" + o.path() + "' is animated; its combined copy would not follow it");
    for (const SceneObject* c : o.children()) checkSubtree(*c, ctx);
}

// One material's group: the material as the scene names it, and the sub-meshes drawn with it.
struct Group {
    AssetRef<MaterialAsset> material;
    std::vector<Mesh::RangePart> parts;
    bool castShadows = false;
};

// The group of `m`, in first-insertion order; null when `m` is not a key.
Group* groupOf(std::vector<Group>& groups, const Material* m) {
    for (Group& g : groups)
        if (g.material.asset->shared.get() == m) return &g;
    return nullptr;
}

}  // namespace

void CombineMeshes::describe(TypeBuilder<CombineMeshes>& t) {
    t.check([](const CombineMeshes& c, CheckContext& ctx) { checkSubtree(c.object(), ctx); });
}

void CombineMeshes::onStart() {
    const Mat4 toLocal = glm::inverse(object().worldMatrix());
    // Disabled renderers stay out altogether: combining them would show a hidden prop.
    std::vector<MeshDrawer*> drawers;
    for (MeshDrawer* d : object().getComponentsInChildren<MeshDrawer>())
        if (d->enabled()) drawers.push_back(d);

    std::vector<Group> groups;
    for (MeshDrawer* d : drawers)
        for (const AssetRef<MaterialAsset>& m : d->materials)
            if (m.asset && m.asset->shared && !groupOf(groups, m.asset->shared.get())) groups.push_back({m, {}, false});

    for (MeshDrawer* d : drawers) {
        const Mesh& mesh = d->meshData();
        if (mesh.indices.empty()) continue;  // no mesh: its renderer stays on
        const AssetRef<MaterialAsset>* first = d->materials.empty() ? nullptr : &d->materials[0];
        if (!first || !first->asset || !first->asset->shared) {
            componentError(*this, "Start", "'", d->object().path(), "' has no first material; left as it is");
            continue;
        }
        const Mat4 matrix = toLocal * d->object().worldMatrix();
        // Each sub-mesh goes to the group of its own slot's material, so a prop of several
        // materials draws the same once combined; a slot without one draws with the first.
        for (std::size_t s = 0; s < mesh.subMeshCount(); ++s) {
            const AssetRef<MaterialAsset>* slot = s < d->materials.size() ? &d->materials[s] : nullptr;
            const Material* m = slot && slot->asset && slot->asset->shared ? slot->asset->shared.get()
                                                                            : first->asset->shared.get();
            Group* g = groupOf(groups, m);
            g->parts.push_back({&mesh, matrix, static_cast<std::uint32_t>(s)});
            g->castShadows = g->castShadows || d->castShadows;
        }
        d->setEnabled(false);
    }

    for (Group& g : groups) {
        SceneObject* child = world().createObject("Combined mesh", &object());
        child->setLocalPosition(Vec3(0));
        child->setLocalRotation(Quat(1, 0, 0, 0));
        child->setLocalScale(Vec3(1));
        auto* drawer = child->addComponent<MeshDrawer>();
        drawer->mesh = Primitive::None;
        drawer->setMesh(std::make_shared<const Mesh>(Mesh::combineRanges(g.parts)));
        drawer->materials = {g.material};
        drawer->castShadows = g.parts.empty() || g.castShadows;
    }
}

}  // namespace quorvel
