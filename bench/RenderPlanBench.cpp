// CPU side of drawing, without GL: following items for static batching, merging
// them, and planning a camera's draw calls with and without merged groups.
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/gfx/Mesh.h"
#include "platform/gfx/gl/BatchPlan.h"
#include "platform/gfx/gl/SceneGatherer.h"
#include "platform/gfx/gl/StaticBatcher.h"

using namespace quorvel;

namespace {

// `n` props of 4 meshes x 5 materials on a grid in front of a camera at the origin.
struct Props {
    std::vector<const Mesh*> meshes;
    // The address of each element serves as a material key, so this vector must not be resized
    // once the constructor has run.
    std::vector<int> materialKeys = std::vector<int>(5);
    RenderList list;
    DrawCamera camera;

    explicit Props(int n) {
        for (Primitive p : {Primitive::Box, Primitive::Sphere, Primitive::Cylinder, Primitive::Capsule})
            meshes.push_back(&Mesh::primitive(p));
        for (const Mesh* mesh : meshes) list.meshes.push_back(drawMeshOf(*mesh));
        for (int& k : materialKeys) {
            DrawMaterial d;
            d.key = &k;
            list.materials.push_back(d);
        }
        // Smallest square grid that holds n: for 1000 props side is 32, giving x from -32 to 30
        // and z from 10 to 72.
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        for (int i = 0; i < n; ++i) {
            DrawItem item;
            // Starts at 1 so that no key is null; the number is only an identity, not a real
            // address.
            item.key = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(i + 1));
            item.mesh = static_cast<std::uint32_t>(i % 4);
            // The material advances after each run of four meshes, so 20 items cover every pair.
            // Item 7 gets mesh 3 and material 1.
            item.material = static_cast<std::uint32_t>((i / 4) % 5);
            const Vec3 at(static_cast<float>(i % side) * 2.f - static_cast<float>(side), 0,
                          10.f + static_cast<float>(i / side) * 2.f);
            item.model = glm::scale(glm::translate(Mat4(1), at), Vec3(0.8f));
            item.worldBounds = list.meshes[item.mesh].bounds.transformed(item.model);
            list.items.push_back(item);
        }
        // With 10,000 props the last row sits at z = 10 + 99 * 2 = 208, far inside this range.
        camera.farPlane = 5000;
    }
    // Counts a mesh's vertices once per item using it, since merging writes a copy for each item.
    std::size_t vertices() const {
        std::size_t v = 0;
        for (const DrawItem& i : list.items) v += list.meshes[i.mesh].positions.size();
        return v;
    }
    // The view-projection matrix is rebuilt on each call, so BM_PlanCamera's timing includes that
    // small cost.
    BatchPlan plan(const StaticBatcher* statics) const {
        const Mat4 vp = projectionMatrix(camera, 16.f / 9.f) * viewMatrix(camera);
        return planBatches(list, Frustum(vp), camera.position, BatchOptions{}, statics);
    }
};

// A frame of a still scene: every item looked up and compared, nothing rebuilt.
void BM_StaticTrackStill(benchmark::State& state) {
    Props props(static_cast<int>(state.range(0)));
    StaticBatcher batcher;
    for (int i = 0; i < 4; ++i) batcher.update(props.list);
    for (auto _ : state) batcher.update(props.list);
    // An inverted rate is elapsed seconds divided by the count: 1000 iterations over 100 items in
    // 0.005 s give 5e-8, or 50 ns per item.
    state.counters["ns_per_item"] = benchmark::Counter(static_cast<double>(state.iterations()) * state.range(0),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rebuilds"] = static_cast<double>(batcher.rebuilds());
}
BENCHMARK(BM_StaticTrackStill)->Arg(100)->Arg(1000)->Arg(10000);

// Settling and merging everything from scratch: the cost of a rebuild, per merged vertex.
void BM_StaticMerge(benchmark::State& state) {
    Props props(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        StaticBatcher batcher;
        // The batcher is new in each iteration, so no settled state carries over, and its
        // construction and destruction are timed as well.
        for (int i = 0; i <= StaticBatcher::kSettleFrames; ++i) batcher.update(props.list);
        benchmark::DoNotOptimize(batcher.active().data());
    }
    state.counters["ns_per_vertex"] = benchmark::Counter(static_cast<double>(state.iterations() * props.vertices()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StaticMerge)->Arg(100)->Arg(1000);

// One camera's plan: instancing only, or with the merged groups' runs.
void BM_PlanCamera(benchmark::State& state) {
    Props props(static_cast<int>(state.range(0)));
    StaticBatcher batcher;
    const bool merged = state.range(1) != 0;
    // Runs for the unmerged case too, so both variants share the same setup, and it stays outside
    // the timed loop.
    for (int i = 0; i < 4; ++i) batcher.update(props.list);
    std::size_t batches = 0;
    for (auto _ : state) {
        const BatchPlan p = props.plan(merged ? &batcher : nullptr);
        batches = p.batches.size();
        benchmark::DoNotOptimize(p.batches.data());
    }
    // The list and camera stay fixed during the loop, so the last plan's batch count stands for
    // all iterations.
    state.counters["batches"] = static_cast<double>(batches);
    state.counters["ns_per_item"] = benchmark::Counter(static_cast<double>(state.iterations()) * state.range(0),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlanCamera)
    ->ArgNames({"items", "merged"})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({10000, 0})
    ->Args({10000, 1});

}  // namespace

BENCHMARK_MAIN();
