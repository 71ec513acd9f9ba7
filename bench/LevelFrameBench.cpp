// Frame cost of a level scene, headless at 1/60 s, with the shares spent in
// physics, the game's components and animation, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/PrefStore.h"
#include "play/AimRig.h"
#include "play/GamePlay.h"
#include "play/Rotate.h"
#include "play/WeaponScript.h"

using namespace quorvel;

namespace {

constexpr double kDt = 1.0 / 60.0;

struct Level {
    // Declared before the world, so it is destroyed after it: the world is given a pointer to
    // these preferences.
    PrefStore prefs{":memory:"};
    World world;
    explicit Level(int level) {
        Log::get().setStderr(false);
        Assets::get().setRoot(QUORVEL_ASSETS_DIR);
        // Must come before loadNow and the first frame, so that the level number is already stored
        // when the scene starts.
        prefs.writeInt("LevelSurvival", level);
        world.setPrefs(&prefs);
        Input::of(world);
        if (!SceneManager::of(world).loadNow("GamePlaySurvival")) std::abort();
        // Takes the work of the scene's first frame out of the timed loop.
        world.frame(kDt);
    }
};

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One whole frame, plus each part run again on the same world for its share.
void BM_LevelFrame(benchmark::State& state) {
    Level l(static_cast<int>(state.range(0)));
    World& w = l.world;
    PhysicsWorld& physics = PhysicsWorld::of(w);
    AnimationSystem& animation = AnimationSystem::of(w);
    // Collected once, so the search and the casts are not timed. The loop calls through these raw
    // pointers, so the components have to live as long as the run.
    std::vector<Component*> game;
    for (Component* c : w.findComponents<Component>())
        if (dynamic_cast<GamePlay*>(c) || dynamic_cast<WeaponScript*>(c) || dynamic_cast<AimRig*>(c) ||
            dynamic_cast<Rotate*>(c))
            game.push_back(c);
    double frame = 0, phys = 0, anim = 0, comps = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        w.frame(kDt);
        auto t1 = std::chrono::steady_clock::now();
        // The repeated parts act on the live world, so each iteration moves it on by more than one
        // frame: an extra physics step, an extra kDt of animation and a second onFrame for the
        // game's components.
        physics.physicsStep(w, Time::kPhysicsStep);
        auto t2 = std::chrono::steady_clock::now();
        animation.animate(w, static_cast<float>(kDt));
        auto t3 = std::chrono::steady_clock::now();
        for (Component* c : game) c->onFrame();
        auto t4 = std::chrono::steady_clock::now();
        frame += seconds(t1 - t0);
        phys += seconds(t2 - t1);
        anim += seconds(t3 - t2);
        comps += seconds(t4 - t3);
        ++frames;
    }
    // Built from the time around w.frame alone. The library's own time column also includes the
    // repeated parts, so this counter is the one to read as the frame cost.
    state.counters["frame_us"] = 1e6 * frame / static_cast<double>(frames);
    // A 1/60 s frame runs 0.83 physics steps of 0.02 s on average.
    state.counters["physics_share"] = (phys * (kDt / Time::kPhysicsStep)) / frame;
    state.counters["animation_share"] = anim / frame;
    state.counters["game_share"] = comps / frame;
}
// The arguments are the level numbers that Level writes to the preferences.
BENCHMARK(BM_LevelFrame)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
