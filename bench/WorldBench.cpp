// The village's characters beside the engine parts they stand on, in one run:
//   village_grazers_1000: 1,000 FSM animals on the nav_1000 ground (the same grid, mesh
//     and agents) against nav_1000's wanderers, per frame;
//   villagers_100: 100 NPCs walking to a far workplace against 100 movers making the same
//     moves from a bare script, per frame (both with the villager's animator);
//   allocations per settled frame of worlds of FSM, DogControl and NPC, beside the same
//     worlds without them.
// The ratios and counts are printed after the table.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "Layouts.h"
#include "components/NavWanderer.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationGraph.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/BoxShape.h"
#include "platform/physics/CharacterMover.h"
#include "world/DogControl.h"
#include "world/FSM.h"
#include "world/NPC.h"

// Every allocation of the program, counted (the benchmark library's own happen outside the
// counted frames).
namespace {
// Counts allocations from all threads. Relaxed order is enough because only the total matters and
// nothing else is synchronised through it. Its constant initial value is in place before start-up
// code can allocate.
std::atomic<long long> gAllocations{0};
}
namespace {
void* counted(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, while operator new must return a non-null pointer even for size
    // 0, so at least one byte is asked for. A real failure throws, as callers of new expect.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace
void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
// The memory comes from malloc, so every matching form of delete has to hand it to free. The sized
// forms ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace quorvel;
using namespace quorvel::workloads;

namespace {

constexpr float kDt = 1.0f / 60;  // the nav workloads' frame

// Builds the ground and one box per blocked cell, then bakes. The bake must come last, because it
// works from the sources present in the world at that moment. A failed bake stops the program,
// since agents without a mesh would make the times meaningless.
void navGround(World& world, const NavGrid& grid) {
    SceneObject* ground = world.createObject("Ground");
    ground->setLocalPosition({0, -0.5f, 0});
    ground->addComponent<BoxShape>()->size = {2 * NavGrid::kHalfSize, 1, 2 * NavGrid::kHalfSize};
    ground->addComponent<NavMeshSource>();
    for (int cell = 0; cell < NavGrid::kCells * NavGrid::kCells; ++cell) {
        if (!grid.blocked[static_cast<std::size_t>(cell)]) continue;
        SceneObject* box = world.createObject("Block");
        // The box is 3 m high with its centre at 1.5 m, so it stands on the ground's top face at y
        // = 0.
        box->setLocalPosition(grid.cellCentre(cell) + Vec3(0, 1.5f, 0));
        box->addComponent<BoxShape>()->size = {NavGrid::kCellSize, 3, NavGrid::kCellSize};
        box->addComponent<NavMeshSource>()->walkable = false;
    }
    if (!NavWorld::of(world).bake(world).ok) std::abort();
}

// A clip with a name, a length and looping, but no motion data set here. Every animal gets its own
// copies.
std::shared_ptr<const Motion> clip(const char* name, float length) {
    auto m = std::make_shared<Motion>();
    m->name = name;
    m->length = length;
    m->loop = true;
    return m;
}

// nav_1000 (wanderers), the same ground with 1,000 grazers, or with their agents and clips
// but no FSM (the baseline of the allocation count).
enum class Herd { Wanderers, Grazers, AgentsAndClips };
// Holds one herd and the world it lives in. The wanderers' target function keeps a pointer to the
// grid member, so an object of this type must stay where it was built.
struct AnimalField {
    World world;
    NavGrid grid = drawNavGrid(100);
    explicit AnimalField(Herd herd, int count = 1000) {
        const bool grazers = herd != Herd::Wanderers;
        Log::get().setStderr(false);
        navGround(world, grid);
        const NavGrid* g = &grid;
        for (int i = 0; i < count; ++i) {
            SceneObject* o = world.createObject("Animal");
            o->setLocalPosition(grid.drawFreePoint());
            o->addComponent<NavAgent>()->speed = 3.5f;
            if (grazers) {
                auto* anim = o->addComponent<Animation>();
                anim->playAutomatically = false;
                anim->addClip(clip("walk", 1));
                anim->addClip(clip("eat", 2));
                // Animals with even numbers are cows, so the herd is half and half. In the
                // baseline the looping "eat" clip is started by hand, so its Animation components
                // have a clip playing without an FSM to start one.
                if (herd == Herd::Grazers) o->addComponent<FSM>()->iamACow = (i % 2) == 0;
                else anim->play("eat");
            } else {
                o->addComponent<NavWanderer>()->drawTarget = [g] { return g->drawFreePoint(); };
            }
        }
        // 300 frames are 5 s of simulated time, run in the constructor and so never timed or
        // counted.
        for (int i = 0; i < 300; ++i) world.frame(kDt);  // past the first picks and rests
    }
};

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Both sides in turns, frame by frame, on the thread's CPU time, so both see the same machine.
template <class Ours, class Theirs>
void inTurns(benchmark::State& state, Ours&& ours, Theirs&& theirs) {
    double oursTime = 0, theirTime = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        ours(frames);
        const double t1 = threadSeconds();
        theirs(frames);
        const double t2 = threadSeconds();
        oursTime += t1 - t0;
        theirTime += t2 - t1;
        ++frames;
    }
    const double n = static_cast<double>(frames);
    state.counters["ours_us"] = 1e6 * oursTime / n;
    state.counters["ref_us"] = 1e6 * theirTime / n;
    state.counters["ratio"] = oursTime / theirTime;
}

void BM_VillageGrazers1000(benchmark::State& state) {
    // Two full worlds of 1,000 animals live side by side, and each turn advances both by one
    // frame.
    AnimalField grazers(Herd::Grazers), wanderers(Herd::Wanderers);
    inTurns(state, [&](std::int64_t) { grazers.world.frame(kDt); }, [&](std::int64_t) { wanderers.world.frame(kDt); });
}

const char* kVillagerController = R"({ "parameters": [
    { "name": "movingSpeed", "type": "float", "default": 0 },
    { "name": "ActionA", "type": "bool" }, { "name": "ActionB", "type": "bool" },
    { "name": "ActionC", "type": "bool" }, { "name": "ActionD", "type": "bool" },
    { "name": "Talk", "type": "bool" } ],
    "layers": [ { "states": [ { "name": "Idle" },
        { "name": "Walk", "transitions": [] } ] } ] })";

std::shared_ptr<const AnimationGraph> villagerGraph() {
    // Parsed once and shared by every walker on both sides, so the animator work starts from the
    // same graph. Bad JSON stops the program.
    static const auto graph = [] {
        auto g = std::make_shared<AnimationGraph>();
        g->name = "Villager";
        std::string error;
        if (!g->fromJson(Json::parse(kVillagerController), error)) std::abort();
        return g;
    }();
    return graph;
}

// The bare side: the same move a walking villager makes (forward, minus the gravity part,
// at 3 m/s), from a plain script.
class BareWalker : public Component {
public:
    HookMask hooks() const override { return kHookFrame; }
    void onFrame() override {
        Vec3 m = object().forward();
        // The downward part is scaled by the frame time here and again in the move. At 1/60 s, y
        // drops by 1.667, and after the factor 3/60 the walker is pushed down by about 0.083 m
        // while going 0.05 m forward.
        m.y -= 10 * time().delta * 10;
        mover->move(m * 3.0f * time().delta);
    }
    // Set by Walkers right after the component is added. onFrame() uses it without a check, so it
    // must be set before the first frame.
    CharacterMover* mover = nullptr;
};

constexpr int kVillagers = 100;
constexpr int kWalkFrames = 1200;  // 20 s at 3 m/s: 60 m of the 80 to the workplace

// One hundred people on a circle of 80 m radius, walking towards its centre. The flag only decides
// what drives them, the NPC script or BareWalker; ground, mover and animator are the same for
// both.
struct Walkers {
    World world;
    std::vector<SceneObject*> people;
    std::vector<Vec3> starts;
    explicit Walkers(bool npc) {
        Log::get().setStderr(false);
        SceneObject* ground = world.createObject("Ground");
        ground->setPosition(Vec3(0, -0.5f, 0));
        ground->addComponent<BoxShape>()->size = Vec3(260, 1, 260);
        SceneObject* place = world.createObject("Workplace");
        SceneObject* other = world.createObject("Elsewhere");
        other->setPosition(Vec3(0, 0, 5));
        for (int i = 0; i < kVillagers; ++i) {
            // One hundredth of a circle is 3.6 degrees, which is why the heading below uses that
            // factor. Person 25 starts at x = 80, z = 0 and is turned by 270 degrees. The ground
            // reaches 130 m from the centre, so all starts lie well inside it.
            const float a = static_cast<float>(i) * 6.2831853f / kVillagers;
            SceneObject* o = world.createObject("Villager");
            starts.emplace_back(std::sin(a) * 80, 0.02f, std::cos(a) * 80);
            o->setPosition(starts.back());
            o->setEuler(Vec3(0, static_cast<float>(i) * 3.6f + 180, 0));  // facing the centre
            auto* mover = o->addComponent<CharacterMover>();
            mover->center = Vec3(0, 1, 0);
            mover->radius = 0.3f;
            mover->refresh();
            o->addComponent<AnimationController>()->setController(villagerGraph());
            if (npc) {
                auto* n = o->addComponent<NPC>();
                // The workplace stays at its default position, while the other place is moved 5 m
                // along z. Both are also put in the NPC's list, so no entry is left empty.
                n->occupationC = Ref<SceneObject>(place);
                n->occupationA = Ref<SceneObject>(other);
                n->occupationArr = {Ref<SceneObject>(place), Ref<SceneObject>(other)};
            } else {
                o->addComponent<BareWalker>()->mover = mover;
            }
            people.push_back(o);
        }
        // One frame in the constructor keeps the components' first-frame work out of the timing.
        world.frame(kDt);
    }
    // Puts position and heading back, as a script may have turned its walker. The heading formula
    // must stay the same as in the constructor, or later laps would differ from the first.
    void restart() {
        for (std::size_t i = 0; i < people.size(); ++i) {
            people[i]->getComponent<CharacterMover>()->teleport(starts[i]);
            people[i]->setEuler(Vec3(0, static_cast<float>(i) * 3.6f + 180, 0));
        }
    }
};

void BM_Villagers100(benchmark::State& state) {
    Walkers npcs(true), bare(false);
    // Back to the start (untimed, outside the turns) before anyone arrives.
    auto walk = [](Walkers& w) {
        return [&w](std::int64_t frame) {
            // Frame 0 is left out because everyone already stands at the start. Both sides see the
            // same frame number, so they restart in the same turn, at 1200, 2400 and so on, and
            // keep walking equal distances.
            if (frame > 0 && frame % kWalkFrames == 0) w.restart();
            w.world.frame(kDt);
        };
    };
    inTurns(state, walk(npcs), walk(bare));
}

// Allocations over `frames` settled frames of a world.
long long allocationsOver(World& world, int frames) {
    const long long before = gAllocations.load();
    for (int i = 0; i < frames; ++i) world.frame(kDt);
    return gAllocations.load() - before;
}

// A dog following a player who walks in a circle, beside the same world without the dog's script.
struct DogWalk {
    World world;
    SceneObject* player;
    explicit DogWalk(bool dog) {
        Log::get().setStderr(false);
        NavGrid grid = drawNavGrid(0);
        navGround(world, grid);
        player = world.createObject("Player");
        player->setTag("Player");
        player->setPosition(Vec3(8, 0, 0));
        SceneObject* d = world.createObject("dog");
        d->addComponent<NavAgent>()->speed = 3;
        if (dog) d->addComponent<DogControl>();
        world.frame(kDt);
        // Done after the first frame and only on the side that has the script, so that the dog is
        // following during the warm-up and the counted frames.
        if (dog) d->getComponent<DogControl>()->idling = false;
        step(300);
    }
    // Declared below the constructor that already uses it through step(). That works because
    // member initialisers run before the constructor's body. It is kept between calls, so the
    // player goes on along the circle without a jump.
    int frame = 0;
    void step(int frames) {
        for (int i = 0; i < frames; ++i, ++frame) {
            // 0.01 rad per frame on a radius of 8 m is 0.08 m a frame, or 4.8 m/s, faster than the
            // dog's 3 m/s. Frame 0 gives (8, 0, 0), the place where the player was created. The
            // 600 counted frames are a little less than one lap.
            const float a = static_cast<float>(frame) * 0.01f;
            player->setPosition(Vec3(std::cos(a) * 8, 0, std::sin(a) * 8));
            world.frame(kDt);
        }
    }
};

void reportAllocations() {
    constexpr int kFrames = 600;
    // Each script is counted beside a world that has everything except that script, so the
    // difference between the two printed numbers is what the script itself allocates.
    AnimalField grazers(Herd::Grazers, 200), baseline(Herd::AgentsAndClips, 200);
    const long long g = allocationsOver(grazers.world, kFrames);
    std::printf("allocations per settled frame: 200 FSM animals %.3f (their agents and clips alone %.3f)\n",
                static_cast<double>(g) / kFrames, static_cast<double>(allocationsOver(baseline.world, kFrames)) / kFrames);
    DogWalk withDog(true), withoutDog(false);
    long long before = gAllocations.load();
    withDog.step(kFrames);
    const long long dog = gAllocations.load() - before;
    before = gAllocations.load();
    withoutDog.step(kFrames);
    const long long bare = gAllocations.load() - before;
    std::printf("allocations per settled frame: a following DogControl %.3f (its agent alone %.3f)\n",
                static_cast<double>(dog) / kFrames, static_cast<double>(bare) / kFrames);
    Walkers npcs(true), movers(false);
    // These counts are thrown away. The 120 warm-up frames and the 600 counted ones make 12 s, or
    // 36 m at 3 m/s, so nobody comes near the centre 80 m away while counting.
    allocationsOver(npcs.world, 120);  // past the first runs
    allocationsOver(movers.world, 120);
    std::printf("allocations per settled frame: 100 walking NPCs %.3f (the bare movers %.3f)\n",
                static_cast<double>(allocationsOver(npcs.world, kFrames)) / kFrames,
                static_cast<double>(allocationsOver(movers.world, kFrames)) / kFrames);
}

// Keeps each benchmark's median counters so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The function name alone is the key, which is enough because neither benchmark here takes an
    // argument. With arguments, the last one reported would overwrite the others.
    std::map<std::string, std::map<std::string, double>> medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
            for (const auto& [name, counter] : r.counters) medians[r.run_name.function_name][name] = counter.value;
        }
    }
};

}  // namespace

BENCHMARK(BM_VillageGrazers1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Villagers100)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* name, const char* bench, double budget, const char* ours, const char* ref) {
        const auto it = reporter.medians.find(bench);
        // A benchmark left out by a command line filter has no entry, and its line is not printed.
        if (it == reporter.medians.end()) return;
        auto& m = it->second;
        // operator[] would add a missing counter as 0 instead of failing, so these names must
        // match the ones that inTurns() sets.
        std::printf("%s: %.1f us %s, %.1f us %s, ratio %.3f (budget %.2f)\n", name, m["ours_us"], ours, m["ref_us"], ref,
                    m["ratio"], budget);
    };
    ratio("village_grazers_1000 (per frame)", "BM_VillageGrazers1000", 1.15, "grazers", "nav_1000");
    ratio("villagers_100 (per frame)", "BM_Villagers100", 1.2, "NPCs", "bare movers");
    // Called after the benchmarks, whatever filter was given, and on worlds of its own, so neither
    // part disturbs the other's figures.
    reportAllocations();
    benchmark::Shutdown();
    return 0;
}
