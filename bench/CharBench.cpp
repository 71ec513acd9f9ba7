// The village player, horses, camera and creatures in one run:
//   village_all_characters: one headless Village frame of 0.02 s with every character
//     (player, 2 horses, dog, 6 grazers, 5 villagers, 3 creatures), with the shares of the
//     physics step, the crowd, the animation and the rest (the game components, routines, input);
//   creatures_20: 20 creatures (sight triggers, 8 kinematic parts each, agents on patrol) with a
//     player walking among them, against the same colliders and agents alone (and, apart, what
//     the sight spheres cost the physics).
// The ratio is printed after the table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "VillageWorld.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationGraph.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/media/AudioSource.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/BoxShape.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereShape.h"
#include "world/Enemy.h"
#include "world/EnemySences.h"
#include "world/HitDetector.h"

using namespace quorvel;

namespace {

constexpr double kDt = 0.02;

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// ---- the Village with every character ----

void BM_VillageAllCharacters(benchmark::State& state) {
    bench::VillageWorld h;
    World& w = h.world;
    // The player walks and the camera turns, so probes, sight and the orbit all have work.
    Input& in = Input::of(w);
    in.feedAxis("Vertical", 1);
    in.feedAxis("Mouse X", 0.05f);
    for (int i = 0; i < 100; ++i) w.frame(kDt);
    PhysicsWorld& physics = PhysicsWorld::of(w);
    AnimationSystem& animation = AnimationSystem::of(w);
    NavWorld* crowd = w.findSystem<NavWorld>();
    double frame = 0, phys = 0, anim = 0, nav = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        w.frame(kDt);
        const auto t1 = std::chrono::steady_clock::now();
        // The same parts again on the same world, each on its own, for their shares.
        physics.physicsStep(w, Time::kPhysicsStep);
        const auto t2 = std::chrono::steady_clock::now();
        animation.animate(w, kDt);
        const auto t3 = std::chrono::steady_clock::now();
        if (crowd) crowd->update(kDt);
        const auto t4 = std::chrono::steady_clock::now();
        frame += seconds(t1 - t0), phys += seconds(t2 - t1), anim += seconds(t3 - t2), nav += seconds(t4 - t3);
        ++frames;
    }
    state.counters["frame_us"] = 1e6 * frame / static_cast<double>(frames);
    state.counters["physics_share"] = phys / frame;
    state.counters["animation_share"] = anim / frame;
    state.counters["crowd_share"] = nav / frame;
    state.counters["rest_share"] = 1 - (phys + anim + nav) / frame;
    state.counters["creatures"] = static_cast<double>(w.findComponents<Enemy>().size());
}

// ---- creatures_20 ----

constexpr int kCreatures = 20;
constexpr int kParts = 8;

std::shared_ptr<const AnimationGraph> creatureGraph() {
    auto g = std::make_shared<AnimationGraph>();
    std::string error;
    g->fromJson(Json::parse(R"({"parameters": [{"name": "Speed", "type": "int"}, {"name": "Aggressive", "type": "bool"},
        {"name": "AttackId", "type": "int"}, {"name": "Resting", "type": "bool"}, {"name": "Feed", "type": "trigger"},
        {"name": "Hited", "type": "trigger"}], "layers": [{"name": "Base", "states": [{"name": "Stand"}]}]})"),
                error);
    return g;
}

struct Herd {
    bench::HeadlessWorld h;
    SceneObject* player = nullptr;
    std::vector<NavAgent*> agents;
    std::vector<Vec3> goals;
    // `creatures`: the game components on; `sight`: the sight trigger colliders present.
    Herd(bool creatures, bool sight) {
        World& w = h.world;
        SceneObject* ground = w.createObject("Ground");
        ground->setPosition(Vec3(0, -0.5f, 0));
        ground->addComponent<BoxShape>()->size = Vec3(120, 1, 120);
        ground->addComponent<NavMeshSource>();
        if (!NavWorld::of(w).bake(w).ok) std::abort();
        player = w.createObject("Player");
        player->setTag("Player");
        auto* mover = player->addComponent<CharacterMover>();
        mover->height = 1.8f, mover->radius = 0.35f, mover->center = Vec3(0, 0.92f, 0);
        const auto graph = creatureGraph();
        for (int k = 0; k < kCreatures; ++k) {
            const Vec3 at(-20.0f + 10.0f * static_cast<float>(k % 5), 0, -15.0f + 10.0f * static_cast<float>(k / 5));
            SceneObject* c = w.createObject("Creature");
            c->setPosition(at);
            c->setEuler(Vec3(0, 37.0f * static_cast<float>(k), 0));
            auto* agent = c->addComponent<NavAgent>();
            agent->radius = 0.4f, agent->height = 1.6f, agent->speed = 0.5f;
            agents.push_back(agent);
            goals.push_back(at + Vec3(4, 0, 0));
            for (int p = 0; p < kParts; ++p) {
                SceneObject* part = w.createObject("part", c);
                const float side = 0.3f * static_cast<float>(p % 2) - 0.15f;
                part->setLocalPosition(Vec3(side, 0.3f + 0.2f * static_cast<float>(p), 0));
                part->addComponent<BoxShape>()->size = Vec3(0.25f);
                part->addComponent<RigidBody>()->isKinematic = true;
                if (creatures) part->addComponent<HitDetector>()->thisIsHead = p == kParts - 1;
            }
            if (sight) {
                auto* trigger = c->addComponent<SphereShape>();
                trigger->isTrigger = true;
                trigger->radius = 15;
            }
            if (!creatures) continue;
            c->addComponent<AnimationController>()->setController(graph);
            c->addComponent<AudioSource>();
            c->addComponent<EnemySences>();
            auto* enemy = c->addComponent<Enemy>();
            enemy->health = 100;
            enemy->timer = -1e9f;  // keep patrolling
            for (const Vec3& spot : {at + Vec3(4, 0, 0), at + Vec3(-4, 0, 0)}) {
                SceneObject* wp = w.createObject("Waypoint");
                wp->setPosition(spot);
                enemy->waypoint.emplace_back(wp);
            }
        }
        for (int i = 0; i < 50; ++i) frame(i);
    }
    void frame(std::int64_t i) {
        // The player walks a circle through the herd; the bare agents get their goal each frame as
        // a patrolling creature does.
        const float a = static_cast<float>(i) * 0.01f;
        player->getComponent<CharacterMover>()->teleport(Vec3(18 * std::cos(a), 0, 18 * std::sin(a)));
        if (!h.world.findComponent<Enemy>())
            for (std::size_t k = 0; k < agents.size(); ++k) agents[k]->setDestination(goals[k]);
        h.world.frame(kDt);
    }
};

void runHerd(benchmark::State& state, bool creatures, bool sight) {
    Herd herd(creatures, sight);
    std::int64_t i = 50;
    for (auto _ : state) herd.frame(i++);
    state.SetItemsProcessed(state.iterations());
}

void BM_Creatures20(benchmark::State& state) { runHerd(state, true, true); }
// The same colliders (parts and sight spheres) and agents, without the creatures' components.
void BM_Creatures20BodiesAndAgents(benchmark::State& state) { runHerd(state, false, true); }
// Without the sight spheres too: what the triggers themselves cost the physics.
void BM_Creatures20PartsAndAgents(benchmark::State& state) { runHerd(state, false, false); }

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perItem;  // ns per item
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
            const auto it = r.counters.find("items_per_second");
            if (it != r.counters.end() && it->second.value > 0)
                perItem[r.run_name.function_name] = 1e9 / it->second.value;
        }
    }
};

}  // namespace

BENCHMARK(BM_VillageAllCharacters)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Creatures20)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Creatures20BodiesAndAgents)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Creatures20PartsAndAgents)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto a = reporter.perItem.find("BM_Creatures20"), b = reporter.perItem.find("BM_Creatures20BodiesAndAgents");
    if (a != reporter.perItem.end() && b != reporter.perItem.end())
        std::printf("creatures_20 (per frame): %.1f us creatures, %.1f us bodies and agents alone, "
                    "ratio %.3f (budget 1.20)\n",
                    a->second / 1000, b->second / 1000, a->second / b->second);
    const auto c = reporter.perItem.find("BM_Creatures20PartsAndAgents");
    if (b != reporter.perItem.end() && c != reporter.perItem.end())
        std::printf("creatures_20 sight spheres in the physics: %.1f us with, %.1f us without, ratio %.3f\n",
                    b->second / 1000, c->second / 1000, b->second / c->second);
    benchmark::Shutdown();
    return 0;
}
