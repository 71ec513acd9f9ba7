// spawn_destroy: 20 template copies a frame, the 20 oldest destroyed once
// more than 200 live. A copy is a root with a frame counter and three
// children, one of them drawing the shared cube.
#include <fmt/format.h>

#include "Workload.h"
#include "components/CopySpawner.h"
#include "components/FrameCounter.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/gfx/MeshDrawer.h"

namespace quorvel::workloads {
namespace {

// Built like a template copy: staged in a batch, then committed so every
// component's onCreate/onEnable runs once the whole tree exists.
SceneObject* makeCopy(World& world, const Vec3& at, const AssetRef<MaterialAsset>& material) {
    ObjectBatch batch;
    SceneObject* root = world.createObject("Copy", nullptr, &batch);
    root->setLocalPosition(at);
    root->addComponent<FrameCounter>();
    world.createObject("Empty1", root)->setLocalPosition({0, 1, 0});
    world.createObject("Empty2", root)->setLocalPosition({0, 2, 0});
    SceneObject* cube = world.createObject("Cube", root);
    cube->setLocalPosition({0, 0.5f, 0});
    auto* renderer = cube->addComponent<MeshDrawer>();
    renderer->mesh = Primitive::Box;  // the one shared built-in cube
    renderer->materials = {material};  // one shared material, as a template's "mat:" field
    world.commit(batch);
    return root;
}

class SpawnDestroyWorkload : public Workload {
public:
    void build(World& world) override {
        FrameCounter::retired = 0;
        spawner_ = world.createObject("Spawner")->addComponent<CopySpawner>();
        auto shared = std::make_shared<Material>();
        shared->name = "CopyMaterial";
        AssetRef<MaterialAsset> material{MaterialAsset::wrap(shared), shared->name};
        spawner_->makeCopy = [material](World& w, const Vec3& at) { return makeCopy(w, at, material); };
    }
    std::string checks(World& world) const override {
        long long counted = FrameCounter::retired;
        for (const FrameCounter* c : world.findComponents<FrameCounter>()) counted += c->frames;
        return fmt::format("copies={} alive={} copy_frames={}", spawner_->made, spawner_->alive(), counted);
    }

private:
    Ref<CopySpawner> spawner_;
};

}  // namespace

std::unique_ptr<Workload> makeSpawnDestroyWorkload() { return std::make_unique<SpawnDestroyWorkload>(); }

}  // namespace quorvel::workloads
