/*
 * Turns a ModelAsset into live scene objects under a given root, in three steps. The first pass
 * creates one object per node with its pose and drawer, the second attaches skins, and the last
 * step adds the clips to the root. The objects vector ties the passes together: its index is the
 * node index, which parents and joints also use.
 */
#include "platform/model/ModelBuild.h"

#include "platform/anim/Animation.h"
#include "platform/core/SceneObject.h"
#include "platform/gfx/MeshDrawer.h"
#include "platform/gfx/SkinnedMesh.h"

namespace quorvel {

void buildModel(World& world, const ModelAsset& model, SceneObject& root, ObjectBatch* batch) {
    std::vector<SceneObject*> objects(model.nodes.size(), nullptr);
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const ModelNode& n = model.nodes[i];
        // Relies on parents coming before their children in model.nodes, so the parent's slot is
        // already filled.
        SceneObject* parent = n.parent >= 0 ? objects[static_cast<std::size_t>(n.parent)] : &root;
        SceneObject* o = world.createObject(n.name, parent, batch);
        // The slot stays null, which keeps later indices aligned and makes the skin pass skip this
        // node.
        if (!o) continue;
        objects[i] = o;
        o->setLocalPosition(n.position);
        o->setLocalRotation(n.rotation);
        o->setLocalScale(n.scale);
        if (n.mesh < 0) continue;
        const ModelMesh& mesh = model.meshes[static_cast<std::size_t>(n.mesh)];
        auto* drawer = o->addComponent<MeshDrawer>();
        drawer->setMesh(mesh.mesh);
        for (std::size_t s = 0; s < mesh.materials.size(); ++s) drawer->setSharedMaterial(s, mesh.materials[s]);
    }
    // Skins last: their joints may sit anywhere in the tree.
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const ModelNode& n = model.nodes[i];
        if (n.skin < 0 || !objects[i]) continue;
        const ModelSkin& skin = model.skins[static_cast<std::size_t>(n.skin)];
        std::vector<SceneObject*> joints;
        for (int j : skin.joints) joints.push_back(objects[static_cast<std::size_t>(j)]);
        objects[i]->addComponent<SkinnedMesh>()->setSkin(std::move(joints), skin.inverseBind);
    }
    if (model.clips.empty()) return;
    auto* animation = root.getComponent<Animation>();
    if (!animation) {
        animation = root.addComponent<Animation>();
        // Only an Animation added here has automatic play turned off; one already on the root
        // keeps its setting.
        animation->playAutomatically = false;
    }
    for (const auto& clip : model.clips) animation->addClip(clip);
}

}  // namespace quorvel
