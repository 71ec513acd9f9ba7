// Scene build cost per object (three components each) at two sizes, so the
// ratio shows whether building is linear, and the cost of one template copy.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/FreedMemory.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/scene/AssetCheck.h"
#include "platform/scene/AssetFile.h"
#include "platform/scene/SceneBuild.h"
#include "platform/scene/Template.h"
#include "BenchTempPath.h"
#include "ProcessMemory.h"

namespace quorvel::bench {

class Mover : public Component {
    QUORVEL_COMPONENT(Mover, Component)
public:
    float speed = 1;
    Vec3 direction{0, 0, 1};
    bool loop = false;
};
void Mover::describe(TypeBuilder<Mover>& t) {
    t.field("speed", &Mover::speed);
    t.field("direction", &Mover::direction);
    t.field("loop", &Mover::loop);
}
QUORVEL_REGISTER_COMPONENT(Mover)

class Health : public Component {
    QUORVEL_COMPONENT(Health, Component)
public:
    int hp = 100;
    std::string label;
};
void Health::describe(TypeBuilder<Health>& t) {
    t.field("hp", &Health::hp);
    t.field("label", &Health::label);
}
QUORVEL_REGISTER_COMPONENT(Health)

class Link : public Component {
    QUORVEL_COMPONENT(Link, Component)
public:
    Ref<SceneObject> target;
    Ref<Health> health;
};
void Link::describe(TypeBuilder<Link>& t) {
    t.field("target", &Link::target);
    t.field("health", &Link::health);
}
QUORVEL_REGISTER_COMPONENT(Link)

namespace {

Json objectEntry(int i) {
    const std::string id = "o" + std::to_string(i);
    return {{"id", id},
            {"name", "Object" + std::to_string(i)},
            {"position", {i * 0.5, 0, 1}},
            {"components",
             {{{"type", "Mover"}, {"speed", 2.5}, {"direction", {1, 0, 0}}},
              {{"type", "Health"}, {"hp", 50 + i % 7}, {"label", "unit"}},
              {{"type", "Link"}, {"target", "#o0"}, {"health", "#" + id + "/Health"}}}}};
}

Json sceneOf(int objects) {
    Json list = Json::array();
    for (int i = 0; i < objects; ++i) list.push_back(objectEntry(i));
    return {{"objects", std::move(list)}};
}

void silence() {
    static const bool done = [] {
        Log::get().setStderr(false);
        return true;
    }();
    (void)done;
}

// Builds and commits one scene; the world is emptied outside the timing.
void buildOnce(benchmark::State& state, World& world, std::shared_ptr<const Json> doc) {
    ObjectBatch batch;
    SceneBuild build(world, batch);
    build.addScene(std::move(doc), "scenes/Bench.json");
    build.step(std::numeric_limits<std::size_t>::max());
    if (!build.errors().empty()) state.SkipWithError(build.errors().front().c_str());
    world.commit(batch);
    state.PauseTiming();
    world.clear();
    state.ResumeTiming();
}

void perObject(benchmark::State& state, int objects) {
    state.counters["per_object"] =
        benchmark::Counter(objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The document parsed from the file's text (nodes in parse order): on the heap, or as
// the loader makes it, in an arena of its own (AssetFile's parseJsonDocument).
std::shared_ptr<const Json> heapDocument(int objects) {
    return std::make_shared<const Json>(Json::parse(sceneOf(objects).dump()));
}
std::shared_ptr<const Json> loaderDocument(int objects) {
    std::string error;
    return parseJsonDocument(sceneOf(objects).dump(), "scenes/Bench.json", error);
}
// Built in place, each node where the heap had room between temporaries.
std::shared_ptr<const Json> builtDocument(int objects) { return std::make_shared<const Json>(sceneOf(objects)); }

void warmBuild(benchmark::State& state, std::shared_ptr<const Json> (*make)(int)) {
    silence();
    const int n = static_cast<int>(state.range(0));
    auto doc = make(n);
    World world;
    for (auto _ : state) buildOnce(state, world, doc);
    perObject(state, n);
}
void BM_BuildScene(benchmark::State& state) { warmBuild(state, builtDocument); }
void BM_BuildParsedScene(benchmark::State& state) { warmBuild(state, heapDocument); }
void BM_BuildLoadedScene(benchmark::State& state) { warmBuild(state, loaderDocument); }
BENCHMARK(BM_BuildScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildParsedScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildLoadedScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Memory of the built world per object, once the build's own lists are gone (the
// document is made beforehand and not counted): the heap in use (slabs included), the
// slabs alone, and the pages the build made resident (freed pages are given back
// first, so the document's temporaries do not hide them). Each figure comes from one
// build kept alive: run one size per process for clean figures.
void BM_BuiltSceneMemory(benchmark::State& state) {
    silence();
    const int n = static_cast<int>(state.range(0));
    auto doc = loaderDocument(n);
    World world;
    for (auto _ : state) {
        releaseFreedMemory();
        const MallocTotals heapBefore = readMallocTotals();
        const long residentBefore = readResidentByKind().totalKb();
        const std::size_t slabsBefore = slab::reservedBytes();
        {
            ObjectBatch batch;
            SceneBuild build(world, batch);
            build.addScene(doc, "scenes/Bench.json");
            build.step(std::numeric_limits<std::size_t>::max());
            if (!build.errors().empty()) state.SkipWithError(build.errors().front().c_str());
            world.commit(batch);
        }
        const double perKb = 1024.0 / n;
        state.counters["heap_bytes_per_object"] =
            static_cast<double>(readMallocTotals().inUseKb() - heapBefore.inUseKb()) * perKb;
        state.counters["resident_bytes_per_object"] =
            static_cast<double>(readResidentByKind().totalKb() - residentBefore) * perKb;
        state.counters["slab_bytes_per_object"] = static_cast<double>(slab::reservedBytes() - slabsBefore) / n;
    }
    state.counters["sizeof_object"] = sizeof(SceneObject);
    state.counters["sizeof_component"] = sizeof(Component);
    state.counters["sizeof_mover_health_link"] = sizeof(Mover) + sizeof(Health) + sizeof(Link);
}
BENCHMARK(BM_BuiltSceneMemory)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same with the caches emptied before each build, as when the file was parsed on the
// loader's worker thread (another core): at 1,000 objects the warm figure above reads a
// document that stays in this core's cache from one repetition to the next.
void coldBuild(benchmark::State& state, std::shared_ptr<const Json> (*make)(int)) {
    silence();
    const int n = static_cast<int>(state.range(0));
    auto doc = make(n);
    std::vector<char> evict(64 << 20);
    World world;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < evict.size(); i += 64) evict[i] = static_cast<char>(evict[i] + 1);
        benchmark::DoNotOptimize(evict.data());
        state.ResumeTiming();
        buildOnce(state, world, doc);
    }
    perObject(state, n);
}
void BM_BuildSceneColdCache(benchmark::State& state) { coldBuild(state, builtDocument); }
void BM_BuildLoadedSceneColdCache(benchmark::State& state) { coldBuild(state, loaderDocument); }
BENCHMARK(BM_BuildSceneColdCache)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildLoadedSceneColdCache)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Parse, build and drop the document each time: on the heap, or as the loader does.
void BM_ParseAndBuildScene(benchmark::State& state) {
    silence();
    const int n = static_cast<int>(state.range(0));
    const std::string text = sceneOf(n).dump();
    World world;
    for (auto _ : state) buildOnce(state, world, std::make_shared<const Json>(Json::parse(text)));
    perObject(state, n);
}
BENCHMARK(BM_ParseAndBuildScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LoadAndBuildScene(benchmark::State& state) {
    silence();
    const int n = static_cast<int>(state.range(0));
    const std::string text = sceneOf(n).dump();
    World world;
    std::string error;
    for (auto _ : state) buildOnce(state, world, parseJsonDocument(text, "scenes/Bench.json", error));
    perObject(state, n);
}
BENCHMARK(BM_LoadAndBuildScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The JSON parse alone (an asynchronous load does it on a worker thread).
void BM_ParseScene(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string text = sceneOf(n).dump();
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
    perObject(state, n);
    state.counters["bytes_per_object"] = static_cast<double>(text.size()) / n;
}
BENCHMARK(BM_ParseScene)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// `--check` of an assets folder holding one scene of N objects (parse, build, references,
// data checks); per object. Every fifth root is a "Crate" and has two children named
// "Part", so the repeated-name paths are counted too.
Json checkedSceneOf(int objects) {
    Json list = Json::array();
    for (int i = 0; i < objects; ++i) {
        Json e = objectEntry(i);
        if (i % 5 == 0) {
            e["name"] = "Crate";
            e["children"] = Json::array({{{"name", "Part"}}, {{"name", "Part"}}});
        }
        list.push_back(std::move(e));
    }
    return {{"objects", std::move(list)}};
}

void BM_CheckAssets(benchmark::State& state) {
    silence();
    const int n = static_cast<int>(state.range(0));
    const auto dir = quorvel::bench::benchTempPath("quorvel-check-bench-" + std::to_string(n));
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "Bench.json") << checkedSceneOf(n).dump();
    const std::string oldRoot = Assets::get().root();
    Assets::get().setRoot(dir.string());
    for (auto _ : state) {
        const CheckReport report = checkAssets();
        if (!report.errors.empty()) state.SkipWithError(report.errors.front().c_str());
    }
    Assets::get().setRoot(oldRoot);
    std::filesystem::remove_all(dir);
    perObject(state, n);
}
BENCHMARK(BM_CheckAssets)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A root with two children and three components, references inside the copy.
void BM_InstantiateTemplate(benchmark::State& state) {
    silence();
    Template tmpl;
    tmpl.name = "Enemy";
    tmpl.file = "templates/Enemy.json";
    tmpl.root = Json::parse(R"({ "id": "root", "name": "Enemy",
        "components": [ { "type": "Mover", "speed": 3 }, { "type": "Health", "hp": 80 },
                        { "type": "Link", "target": "#head", "health": "#root/Health" } ],
        "children": [ { "id": "head", "name": "Head", "position": [0, 1.7, 0] },
                      { "name": "Gun", "position": [0.3, 1.2, 0.4] } ] })");
    World world;
    int made = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(instantiate(world, tmpl, Vec3(1, 0, 2), Quat(1, 0, 0, 0)));
        if (++made % 1000 == 0) {
            state.PauseTiming();
            world.clear();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel::bench

BENCHMARK_MAIN();
