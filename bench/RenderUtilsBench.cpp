// Per-frame and per-item costs of the rendering utilities, headless: CurvedControls over
// 10 materials, 1,000 LODcontrols that stay in their band (both beside an empty world's
// frame in the same run, with allocations counted), and the combiner's start per vertex
// beside the raw mesh combine of the same parts.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/MeshDrawer.h"
#include "render/CombineMeshes.h"
#include "render/CurvedControls.h"
#include "render/LODcontrol.h"

namespace {
std::atomic<long long> allocations{0};
}  // namespace

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace quorvel;

namespace {

AssetRef<MaterialAsset> material(const std::string& name) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->shader = "Curved";
    return {MaterialAsset::wrap(m), name};
}

// Frames of `world` after a warm-up; counters: allocations per frame.
void frames(benchmark::State& state, World& world) {
    for (int i = 0; i < 5; ++i) world.frame(0.02);
    const long long before = allocations.load();
    for (auto _ : state) world.frame(0.02);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}

void BM_EmptyWorldFrame(benchmark::State& state) {
    World world;
    frames(state, world);
}
BENCHMARK(BM_EmptyWorldFrame);

// Subtract the empty world's frame: what remains is the component's five writes per material.
void BM_CurvedControlsTenMaterials(benchmark::State& state) {
    World world;
    auto* c = world.createObject("CurvedWorld")->addComponent<CurvedControls>();
    for (int i = 0; i < 10; ++i) c->Mats.push_back(material("M" + std::to_string(i)));
    c->CurvedStart();
    frames(state, world);
}
BENCHMARK(BM_CurvedControlsTenMaterials);

// 1,000 switchers, each 20 m from the camera with thresholds 10 and 30: the middle band every frame.
void BM_LodControlsNoBandChange(benchmark::State& state) {
    World world;
    auto* cam = world.createObject("Camera")->addComponent<Camera>();
    std::vector<SceneObject*> models;
    for (int i = 0; i < 1000; ++i) {
        SceneObject* o = world.createObject("Tree");
        o->setPosition({static_cast<float>(i % 40), 0, 20});
        auto* lod = o->addComponent<LODcontrol>();
        lod->distRanges = {10, 30 + static_cast<float>(i % 40)};
        lod->playerCam = cam;
        for (int k = 0; k < 3; ++k) {
            models.push_back(world.createObject("Model", o));
            lod->lodModels.emplace_back(models.back());
        }
    }
    cam->object().setPosition({0, 0, 0});
    world.frame(0.02);
    std::vector<char> before;
    for (SceneObject* m : models) before.push_back(m->activeSelf());
    frames(state, world);
    long long switched = 0;
    for (std::size_t i = 0; i < models.size(); ++i) switched += before[i] != models[i]->activeSelf();
    state.counters["activations"] = static_cast<double>(switched);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LodControlsNoBandChange);

// 200 props of 4 materials (box, sphere, cylinder, capsule), each its own renderer.
struct Market {
    World world;
    SceneObject* root = nullptr;
    std::vector<AssetRef<MaterialAsset>> mats;
    Market() {
        root = world.createObject("Market");
        for (int i = 0; i < 4; ++i) mats.push_back(material("Prop" + std::to_string(i)));
        const Primitive meshes[4] = {Primitive::Box, Primitive::Sphere, Primitive::Cylinder, Primitive::Capsule};
        for (int i = 0; i < 200; ++i) {
            SceneObject* o = world.createObject("Prop", root);
            o->setPosition({static_cast<float>(i % 20) * 2.f, 0, static_cast<float>(i / 20) * 2.f});
            o->setEuler({0, static_cast<float>(i * 17), 0});
            auto* d = o->addComponent<MeshDrawer>();
            d->mesh = meshes[i % 4];
            d->materials = {mats[static_cast<std::size_t>((i / 4) % 4)]};
        }
    }
    std::size_t vertices() const {
        std::size_t n = 0;
        for (MeshDrawer* d : root->getComponentsInChildren<MeshDrawer>()) n += d->meshData().positions.size();
        return n;
    }
};

void BM_CombinerStartPerVertex(benchmark::State& state) {
    Log::get().setStderr(false);
    std::size_t verts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto market = std::make_unique<Market>();
        verts = market->vertices();
        market->root->addComponent<CombineMeshes>();
        state.ResumeTiming();
        market->world.frame(0.02);  // the start runs here
        state.PauseTiming();
        market.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(verts));
}
BENCHMARK(BM_CombinerStartPerVertex)->Unit(benchmark::kMicrosecond);

// The same parts merged by the mesh combine alone, grouped by material as the combiner does.
void BM_RawMeshCombinePerVertex(benchmark::State& state) {
    Market market;
    std::vector<std::vector<Mesh::Part>> groups(4);
    std::size_t verts = 0;
    for (MeshDrawer* d : market.root->getComponentsInChildren<MeshDrawer>()) {
        for (std::size_t k = 0; k < 4; ++k)
            if (d->materials[0].asset == market.mats[k].asset) groups[k].push_back({&d->meshData(), d->object().worldMatrix()});
        verts += d->meshData().positions.size();
    }
    for (auto _ : state)
        for (const auto& parts : groups) benchmark::DoNotOptimize(Mesh::combine(parts));
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(verts));
}
BENCHMARK(BM_RawMeshCombinePerVertex)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
