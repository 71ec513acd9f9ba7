// Per-item costs: an animator update per animated object (1,000 objects), a
// particle step per particle, and layout plus hit-test of a 200-element menu.
#include <benchmark/benchmark.h>

#include "platform/anim/AnimationController.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/media/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFrame.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

using namespace quorvel;

namespace {

// A walking character: three states, two layers, curves on four nodes, an event per pass.
const char* kController = R"({
  "parameters": [ {"name": "Speed"}, {"name": "Aim", "type": "bool"} ],
  "clips": {
    "Idle": { "length": 2, "loop": true, "curves": [
      { "node": "Body", "property": "position", "keys": [[0, 0, 1, 0], [1, 0, 1.02, 0], [2, 0, 1, 0]] } ] },
    "Walk": { "length": 1, "loop": true, "events": [ {"time": 0.5, "op": "Step"} ], "curves": [
      { "node": "Body", "property": "position", "keys": [[0, 0, 1, 0], [0.5, 0, 1.05, 0], [1, 0, 1, 0]] },
      { "node": "Body/LegL", "property": "rotation", "keys": [[0, 30, 0, 0], [0.5, -30, 0, 0], [1, 30, 0, 0]] },
      { "node": "Body/LegR", "property": "rotation", "keys": [[0, -30, 0, 0], [0.5, 30, 0, 0], [1, -30, 0, 0]] } ] },
    "Point": { "length": 1, "loop": true, "curves": [
      { "node": "Body/Arm", "property": "rotation", "keys": [[0, -90, 0, 0], [1, -90, 0, 0]] } ] },
    "Rest": { "length": 1, "loop": true } },
  "layers": [
    { "name": "Base", "states": [
      { "name": "Idle", "clip": "Idle", "transitions": [
          { "to": "Walk", "duration": 0.2, "conditions": [ {"param": "Speed", "mode": "greater", "value": 0.1} ] } ] },
      { "name": "Walk", "clip": "Walk", "transitions": [
          { "to": "Idle", "duration": 0.2, "conditions": [ {"param": "Speed", "mode": "less", "value": 0.1} ] } ] } ] },
    { "name": "Arms", "weight": 1, "states": [
      { "name": "Rest", "clip": "Rest", "transitions": [ { "to": "Point", "duration": 0.1, "conditions": [ {"param": "Aim"} ] } ] },
      { "name": "Point", "clip": "Point", "transitions": [ { "to": "Rest", "duration": 0.1, "conditions": [ {"param": "Aim", "mode": "ifNot"} ] } ] } ] } ] })";

// Receives the event of the Walk clip: the op registered in describe carries the name that the
// clip's event gives in its "op" field. Each walker gets one, so the event of a pass has a real
// method to call and its dispatch is part of the measured cost.
class Stepper : public Component {
    QUORVEL_COMPONENT(Stepper, Component)
public:
    int steps = 0;
    void Step() { ++steps; }
};
// The string must stay equal to the "op" of the event in kController, since the two are tied
// together by name alone.
void Stepper::describe(TypeBuilder<Stepper>& t) { t.op("Step", &Stepper::Step); }
QUORVEL_REGISTER_COMPONENT(Stepper)

void BM_AnimationControllerUpdatePerObject(benchmark::State& state) {
    Log::get().setStderr(false);
    const int n = static_cast<int>(state.range(0));
    World world;
    // One graph is parsed here and shared by all the walkers, so parsing stays out of the timed
    // loop.
    auto controller = std::make_shared<AnimationGraph>();
    std::string error;
    if (!controller->fromJson(Json::parse(kController), error)) {
        // SkipWithError only marks the run as failed and does not leave the function, so the
        // return has to follow it.
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<AnimationController*> animators;
    for (int i = 0; i < n; ++i) {
        // The object tree mirrors the curve paths in kController: Body under the walker, then
        // LegL, LegR and Arm under Body, for "Body/LegL" and so on. A node renamed here must be
        // renamed in the JSON too.
        SceneObject* o = world.createObject("Walker");
        SceneObject* body = world.createObject("Body", o);
        world.createObject("LegL", body);
        world.createObject("LegR", body);
        world.createObject("Arm", body);
        o->addComponent<Stepper>();
        auto* a = o->addComponent<AnimationController>();
        a->setController(controller, "Walker");
        // Every third walker starts at speed 0, the others at 1, on either side of the 0.1
        // threshold between Idle and Walk. With Aim on for even i, six walkers in a row cover all
        // four mixes: 0 stands and aims, 1 walks, 2 walks and aims, 3 just stands.
        a->setFloat("Speed", i % 3 ? 1.f : 0.f);
        a->setBool("Aim", i % 2 == 0);
        animators.push_back(a);
    }
    AnimationSystem& system = AnimationSystem::of(world);
    // The id is looked up once and used for every animator, which works because they all share one
    // graph. It needs at least one walker.
    const int speed = animators[0]->paramId("Speed");
    // Counts from 1 inside the loop, so the first change comes at frame 60: walkers 1, 8, 15 and
    // so on get speed 0. At frame 120 walkers 2, 9, 16 and so on get speed 1. The start index
    // moves on by one each time and wraps after 7.
    int frame = 0;
    for (auto _ : state) {
        // Every 60th frame some walkers stop or start, so transitions and fades stay in the mix.
        if (++frame % 60 == 0)
            for (int i = frame / 60 % 7; i < n; i += 7) animators[static_cast<std::size_t>(i)]->setFloat(speed, (frame / 60) % 2 ? 0.f : 1.f);
        system.animate(world, 1.f / 60);
    }
    // items_per_second is animated objects per second; its inverse is the cost per object.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AnimationControllerUpdatePerObject)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ParticleStepPerParticle(benchmark::State& state) {
    Log::get().setStderr(false);
    World world;
    SceneObject* o = world.createObject("Sparks");
    auto* ps = o->addComponent<ParticleSystem>();
    ps->stop(true);
    // Set before emit, which then asks for exactly this many particles.
    ps->maxParticles = static_cast<int>(state.range(0));
    // At 1/60 s per step it would take 6e10 steps to reach this age, so no particle expires and
    // the population stays the same through the run.
    ps->lifetime = 1e9f;
    ps->gravity = 9.81f;
    ps->emit(ps->maxParticles);
    for (auto _ : state) ps->simulate(1.f / 60);
    // Marks the positions as used, so the simulation's results count as needed.
    benchmark::DoNotOptimize(ps->positions().data());
    // Items are steps times particles, so the inverse of items_per_second is the cost of one
    // particle in one step. This holds only while the live count stays at the argument.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParticleStepPerParticle)->Arg(10000)->Arg(100000);

// 200 elements: the canvas, a background, 9 overlapping panels each with a title
// and 10 buttons (each an image with a text child).
struct Menu {
    World world;
    Menu() {
        SceneObject* canvas = world.createObject("Canvas");
        canvas->addComponent<Canvas>();
        canvas->addComponent<UiFrame>();
        SceneObject* background = world.createObject("Background", canvas);
        background->addComponent<UiFrame>()->stretch();
        background->addComponent<Image>();
        // The count comes to 200: canvas and background make 2, and each of the 9 panels adds
        // itself, a title and 10 buttons with a label each, 22 in all, so 2 + 9 * 22. Changing
        // either loop changes what the benchmark's name for its load means.
        for (int p = 0; p < 9; ++p) {
            SceneObject* panel = world.createObject("Panel", canvas);
            panel->addComponent<UiFrame>()->stretch();
            panel->addComponent<Image>();
            SceneObject* title = world.createObject("Title", panel);
            auto* tr = title->addComponent<UiFrame>();
            tr->anchorMin = tr->anchorMax = {0.5f, 1};
            tr->sizeDelta = {600, 60};
            title->addComponent<Text>()->text = "Levels";
            for (int b = 0; b < 10; ++b) {
                SceneObject* button = world.createObject("Button", panel);
                auto* r = button->addComponent<UiFrame>();
                r->anchorMin = r->anchorMax = {0.5f, 1};
                // Two rows of five, with b % 5 as the column and the integer division b / 5 as the
                // row. Button 0 is at (-440, -150) and button 7, in column 2 of row 1, at (0,
                // -270). Steps of 220 and 120 leave gaps of 20 around the 200 x 100 buttons.
                r->anchoredPosition = {static_cast<float>(b % 5) * 220 - 440, -150 - static_cast<float>(b / 5) * 120};
                r->sizeDelta = {200, 100};
                button->addComponent<Image>();
                button->addComponent<Button>();
                SceneObject* label = world.createObject("Label", button);
                label->addComponent<UiFrame>()->stretch();
                label->addComponent<Text>()->text = "Level";
            }
        }
    }
};

void BM_UiLayoutAndHitTest(benchmark::State& state) {
    Log::get().setStderr(false);
    Menu menu;
    UiSystem& ui = UiSystem::of(menu.world);
    float x = 0;
    for (auto _ : state) {
        ui.layout(menu.world);
        // Moves the pointer across the menu in steps of 37 at a fixed height, so successive tests
        // meet both buttons and gaps. It runs 37, 74 and so on up to 1221, then returns to 0,
        // giving 34 positions.
        x = x > 1200 ? 0 : x + 37;
        benchmark::DoNotOptimize(ui.hitTest({x, 300}));
    }
    // Reports the count the UI system itself holds, a check that the menu still has its 200
    // elements.
    state.counters["elements"] = static_cast<double>(ui.elementCount());
}
BENCHMARK(BM_UiLayoutAndHitTest)->Unit(benchmark::kMicrosecond);

void BM_UiHitTestOnly(benchmark::State& state) {
    Log::get().setStderr(false);
    Menu menu;
    UiSystem& ui = UiSystem::of(menu.world);
    // A single layout before the loop gives the hit tests their rectangles and keeps its cost out
    // of the timing. The difference from BM_UiLayoutAndHitTest is then roughly the price of one
    // layout.
    ui.layout(menu.world);
    float x = 0;
    for (auto _ : state) {
        x = x > 1200 ? 0 : x + 37;
        benchmark::DoNotOptimize(ui.hitTest({x, 300}));
    }
    state.counters["elements"] = static_cast<double>(ui.elementCount());
}
BENCHMARK(BM_UiHitTestOnly);

}  // namespace
