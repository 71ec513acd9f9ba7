// Models: importing the person's .glb (file read, parse, conversion and checks),
// and a skinned person's CPU cost per frame: sampling and cross-fading two clips
// on its 18 joints, the palette and the posed bounds, headless (no GL).
#include <benchmark/benchmark.h>

#include "platform/anim/Animation.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/gfx/MeshDrawer.h"
#include "platform/gfx/SkinnedMesh.h"
#include "platform/model/ModelAsset.h"
#include "platform/model/ModelBuild.h"

using namespace quorvel;

namespace {

void useAssets() {
    Log::get().setStderr(false);
    Assets::get().setRoot(QUORVEL_ASSETS_DIR);
}

void BM_LoadPersonGlb(benchmark::State& state) {
    useAssets();
    std::string error;
    std::size_t vertices = 0;
    for (auto _ : state) {
        auto model = ModelAsset::load("Person", error);
        if (!model) {
            state.SkipWithError(error.c_str());
            return;
        }
        vertices = model->meshes.at(0).mesh->positions.size();
        benchmark::DoNotOptimize(model);
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_LoadPersonGlb)->Unit(benchmark::kMillisecond);

// `n` persons, each cross-fading between two clips for ever; per frame: the clips advance and
// blend, then each person's palette and posed bounds (what the renderer's gatherer asks for).
void BM_SkinnedPersonFrame(benchmark::State& state) {
    useAssets();
    const int n = static_cast<int>(state.range(0));
    std::string error;
    auto model = ModelAsset::load("Person", error);
    if (!model) {
        state.SkipWithError(error.c_str());
        return;
    }
    World world;
    struct Person {
        Animation* animation;
        SkinnedMesh* skin;
        MeshDrawer* drawer;
    };
    std::vector<Person> people;
    for (int i = 0; i < n; ++i) {
        SceneObject* root = world.createObject("Person");
        root->setPosition({static_cast<float>(i % 10), 0, static_cast<float>(i / 10)});
        buildModel(world, *model, *root);
        auto* animation = root->getComponent<Animation>();
        auto* skin = root->getComponentInChildren<SkinnedMesh>();
        if (!animation || !skin) {
            state.SkipWithError("the person has no clips or no skin");
            return;
        }
        animation->play("idle");
        animation->crossFade("scaredIdle", 1e6f);  // stays half way: two clips blended every frame
        people.push_back({animation, skin, skin->object().getComponent<MeshDrawer>()});
    }
    for (Person& p : people) p.animation->advance(0.5f);
    for (auto _ : state) {
        for (Person& p : people) {
            p.animation->advance(1.f / 60);
            benchmark::DoNotOptimize(p.skin->updatePalette().data());
            benchmark::DoNotOptimize(p.drawer->bounds());
        }
    }
    state.counters["joints"] = static_cast<double>(people[0].skin->jointCount());
    state.counters["per_person"] = benchmark::Counter(static_cast<double>(n),
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_SkinnedPersonFrame)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
