// Per-item costs of the core: frame dispatch, delayed calls, routines,
// object create/destroy, lookups by class and store writes. Run: build/bench/core_bench
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/store/PrefStore.h"
#include "BenchTempPath.h"

using namespace quorvel;

namespace {

class Counter : public Component {
public:
    const TypeInfo& typeInfo() const override { return Component::staticTypeInfo(); }
    HookMask hooks() const override { return hookMaskOf<Counter>(); }
    void onFrame() override { t += time().delta; }
    void Tick() { ++ticks; }
    Routine loop() {
        for (;;) {
            ++ticks;
            co_await nextFrame();
        }
    }
    float t = 0;
    int ticks = 0;
};

// Two registered classes for the lookups.
class Marker : public Component {
    QUORVEL_COMPONENT(Marker, Component)
};
class Other : public Component {
    QUORVEL_COMPONENT(Other, Component)
};

// onFrame dispatch: one frame over N components; reported per component.
void BM_FrameDispatch(benchmark::State& state) {
    World world;
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) world.createObject("o")->addComponent<Counter>();
    world.frame(1.0 / 60);
    for (auto _ : state) world.frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_component"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Delayed call: schedule N calls due this frame, then run them.
void BM_DelayedCall(benchmark::State& state) {
    World world;
    auto* c = world.createObject("o")->addComponent<Counter>();
    const auto n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) world.scheduler().schedule(*c, "Tick", 0, 0, [c] { c->Tick(); });
        world.frame(1.0 / 60);
    }
    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DelayedCall)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Routine resume: N routines each waiting one frame.
void BM_RoutineResume(benchmark::State& state) {
    World world;
    const auto n = static_cast<int>(state.range(0));
    std::vector<Counter*> owners;
    for (int i = 0; i < n; ++i) {
        auto* c = world.createObject("o")->addComponent<Counter>();
        c->startRoutine(c->loop());
    }
    world.frame(1.0 / 60);
    for (auto _ : state) world.frame(1.0 / 60);
    state.counters["ns_per_resume"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Object create + destroy: N objects with one component, destroyed at the end of the frame.
void BM_CreateDestroy(benchmark::State& state) {
    World world;
    const auto n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            SceneObject* o = world.createObject("o");
            o->addComponent<Counter>();
            world.destroy(o);
        }
        world.frame(1.0 / 60);
    }
    state.counters["ns_per_object"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CreateDestroy)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Store: N writes in one frame, committed durably at the frame's end.
// A world-wide lookup by class over N objects holding an Other and a Marker each; per object.
void BM_FindComponents(benchmark::State& state) {
    World world;
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        SceneObject* o = world.createObject("o");
        o->addComponent<Other>();
        o->addComponent<Marker>();
    }
    for (auto _ : state) benchmark::DoNotOptimize(world.findComponents<Marker>().data());
    state.counters["ns_per_object"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FindComponents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The class test alone, per component: the type record's walk against dynamic_cast.
void BM_ClassTest(benchmark::State& state) {
    World world;
    for (int i = 0; i < 1000; ++i) {
        SceneObject* o = world.createObject("o");
        o->addComponent<Other>();
        o->addComponent<Marker>();
    }
    const std::vector<Component*> all = world.findComponents<Component>();
    const bool cast = state.range(0) != 0;
    for (auto _ : state) {
        int found = 0;
        for (Component* c : all) found += (cast ? dynamic_cast<Marker*>(c) : componentAs<Marker>(c)) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.counters["ns_per_component"] = benchmark::Counter(static_cast<double>(state.iterations() * all.size()),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClassTest)->ArgName("dynamic_cast")->Arg(0)->Arg(1);

void BM_StoreWritesPerFrame(benchmark::State& state) {
    const auto path = quorvel::bench::benchTempPath("quorvel-bench-prefs").replace_extension(".sqlite");
    std::filesystem::remove(path);
    {
        PrefStore store(path.string());
        const auto n = static_cast<int>(state.range(0));
        int v = 0;
        for (auto _ : state) {
            for (int i = 0; i < n; ++i) store.writeInt("key" + std::to_string(i), ++v);
            store.commitFrame();
        }
        // Time per frame, printed with its unit (the old figure read "935s" for 935 µs).
        state.counters["per_frame"] =
            benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + s);
}
// Wall time: the commit waits for the disk (fsync), which CPU time does not see (20x less here).
BENCHMARK(BM_StoreWritesPerFrame)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

void Marker::describe(TypeBuilder<Marker>&) {}
void Other::describe(TypeBuilder<Other>&) {}
QUORVEL_REGISTER_COMPONENT(Marker)
QUORVEL_REGISTER_COMPONENT(Other)

BENCHMARK_MAIN();
