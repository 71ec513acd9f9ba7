// Frame time and draw calls at 1280x720, with batching on and off in the same
// run: the game's own level and main menu scenes loaded from assets/ the way
// the binary starts them, and hand-built level-like and menu scenes. Runs on
// the display in DISPLAY, or on SDL's offscreen GL driver when there is none.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <memory>

#include "RawGlCubes.h"
#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/Startup.h"
#include "platform/core/Assets.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/MeshDrawer.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/gl/GlWindow.h"
#include "platform/gfx/gl/RenderList.h"
#include "platform/gfx/gl/RenderSystem.h"
#include "platform/gfx/gl/SceneGatherer.h"
#include "platform/gfx/gl/UiGatherer.h"
#include "platform/gfx/gl/WindowRendering.h"
#include "platform/input/Input.h"
#include "platform/input/TouchButton.h"
#include "platform/input/TouchStick.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFrame.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "render/CombineMeshes.h"
#include "render/CurvedControls.h"

using namespace quorvel;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Scene {
    World world;
    RenderSystem* render = nullptr;
    std::vector<std::shared_ptr<Material>> materials;

    Scene() {
        Input::of(world);
        UiSystem::of(world);
        std::string error;
        render = installWindowRendering(world, error);
        if (!render) {
            std::fprintf(stderr, "window_bench: %s\n", error.c_str());
            std::exit(1);
        }
        setWindowSize(world, kWidth, kHeight);
    }
    ~Scene() { render->shutdown(); }

    SceneObject* object(const std::string& name, Vec3 at = Vec3(0), SceneObject* parent = nullptr) {
        SceneObject* o = world.createObject(name, parent);
        o->setLocalPosition(at);
        return o;
    }
    std::shared_ptr<Material> material(Colour c) {
        auto m = std::make_shared<Material>();
        m->colour = c;
        materials.push_back(m);
        return m;
    }
    void prop(Primitive mesh, const std::shared_ptr<Material>& m, Vec3 at, Vec3 scale) {
        SceneObject* o = object("Prop", at);
        o->setLocalScale(scale);
        auto* r = o->addComponent<MeshDrawer>();
        r->mesh = mesh;
        r->materials.push_back({MaterialAsset::wrap(m), "m"});
    }
    UiFrame* rect(SceneObject* parent, Vec2 anchor, Vec2 at, Vec2 size) {
        SceneObject* o = object("Ui", Vec3(0), parent);
        auto* rt = o->addComponent<UiFrame>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->anchoredPosition = at;
        rt->sizeDelta = size;
        return rt;
    }
    void label(UiFrame* rt, const std::string& s, int size) {
        auto* t = rt->object().addComponent<Text>();
        t->text = s;
        t->fontSize = size;
        t->alignment = TextAlign::MiddleCenter;
    }
    void button(SceneObject* canvas, Vec2 at, const std::string& s) {
        UiFrame* rt = rect(canvas, {0.5f, 0.5f}, at, {320, 70});
        rt->object().addComponent<Image>()->colour = {0.2f, 0.5f, 0.9f, 1};
        rt->object().addComponent<Button>();
        label(rect(&rt->object(), {0.5f, 0.5f}, {0, 0}, {320, 70}), s, 30);
    }
    void camera(Vec3 at, Vec3 euler) {
        SceneObject* o = object("Main Camera", at);
        o->setTag("MainCamera");
        o->setLocalEuler(euler);
        o->addComponent<Camera>();
    }
};

// A level: ground, a sun with shadows, two point lights, 100 props of 4 meshes x 5 materials, the HUD.
std::unique_ptr<Scene> levelScene() {
    auto s = std::make_unique<Scene>();
    s->camera({0, 3, -12}, {10, 0, 0});
    auto* sun = s->object("Sun")->addComponent<Light>();
    sun->shadows = true;
    sun->object().setLocalEuler({50, -30, 0});
    for (float x : {-6.f, 6.f}) {
        auto* l = s->object("Lamp", {x, 3, 6})->addComponent<Light>();
        l->type = LightType::Point;
        l->range = 12;
    }
    s->prop(Primitive::Plane, s->material({0.35f, 0.55f, 0.3f, 1}), {0, 0, 10}, {6, 1, 6});
    const Colour colours[5] = {{0.6f, 0.4f, 0.2f, 1}, {0.6f, 0.6f, 0.6f, 1}, {0.9f, 0.2f, 0.1f, 1},
                               {0.2f, 0.7f, 0.2f, 1}, {0.8f, 0.8f, 0.9f, 1}};
    std::vector<std::shared_ptr<Material>> mats;
    for (const Colour& c : colours) mats.push_back(s->material(c));
    const Primitive meshes[4] = {Primitive::Box, Primitive::Sphere, Primitive::Cylinder, Primitive::Capsule};
    for (int i = 0; i < 100; ++i) {
        const Vec3 at(static_cast<float>(i % 10) * 2.f - 9.f, 0.5f, 4.f + static_cast<float>(i / 10) * 2.5f);
        s->prop(meshes[i % 4], mats[static_cast<std::size_t>((i / 4) % 5)], at, Vec3(0.8f));
    }
    SceneObject* canvas = s->object("Canvas");
    canvas->addComponent<Canvas>();
    s->label(s->rect(canvas, {0, 1}, {150, -40}, {260, 50}), "Targets 3/5", 28);
    s->label(s->rect(canvas, {1, 1}, {-150, -40}, {260, 50}), "0:42", 28);
    s->label(s->rect(canvas, {0.5f, 1}, {0, -40}, {260, 50}), "Ammo 7", 28);
    s->rect(canvas, {0, 0}, {150, 150}, {220, 220})->object().addComponent<TouchStick>();
    s->rect(canvas, {1, 0}, {-130, 130}, {160, 160})->object().addComponent<TouchButton>();
    s->rect(canvas, {1, 0}, {-320, 100}, {120, 120})->object().addComponent<TouchButton>()->button = "Fire2";
    return s;
}

// The main menu: a title, five buttons with labels, over the sky.
std::unique_ptr<Scene> menuScene() {
    auto s = std::make_unique<Scene>();
    s->camera({0, 1, -10}, {0, 0, 0});
    SceneObject* canvas = s->object("Canvas");
    canvas->addComponent<Canvas>();
    s->label(s->rect(canvas, {0.5f, 1}, {0, -100}, {900, 120}), "QUORVEL", 96);
    const char* names[5] = {"Play", "Shop", "Rate", "More Games", "Quit"};
    for (int i = 0; i < 5; ++i) s->button(canvas, {0, 120.f - 85.f * static_cast<float>(i)}, names[i]);
    return s;
}

// `warmup` frames first: the first builds GPU copies, atlases and shaders; a game scene
// also plays into the moment its window test screenshots.
void runFrames(benchmark::State& state, World& world, RenderSystem& render, bool batching, int warmup = 1) {
    render.renderer().setBatching(batching);
    for (int i = 0; i < warmup; ++i) world.frame(1.0 / 60);
    glFinish();
    // Per-frame means over the timed frames: in a scene that moves the counts change from frame
    // to frame, and the last frame's would depend on how many frames the case happened to run.
    double shadowMaps = 0, calls = 0, shadowCalls = 0, items = 0;
    for (auto _ : state) {
        world.frame(1.0 / 60);
        glFinish();  // llvmpipe draws asynchronously; count the whole picture
        const RenderStats& st = render.lastStats();
        shadowMaps += st.shadowMapsDrawn;
        calls += st.drawCalls - st.shadowDrawCalls;
        shadowCalls += st.shadowDrawCalls;
        items += st.instances;
    }
    const double frames = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["shadow_maps_per_frame"] = shadowMaps / frames;
    state.counters["draw_calls"] = calls / frames;
    state.counters["shadow_calls"] = shadowCalls / frames;
    state.counters["ui_calls"] = render.lastUiDrawCalls();
    state.counters["materials"] = static_cast<double>(render.lastList().materials.size());
    state.counters["items"] = items / frames;
    state.counters["variants_built"] = static_cast<double>(render.renderer().shaderVariantsBuilt());
}
void runFrames(benchmark::State& state, Scene& scene, bool batching) {
    runFrames(state, scene.world, *scene.render, batching);
}

// A game scene from assets/, set up by the binary's own start-up steps (app/Startup) with
// the command line's --scene and --set-pref, then given window rendering as the window
// runner does. The store is in memory, so runs start alike and leave nothing behind.
struct GameScene {
    PrefStore prefs{":memory:"};
    World world;
    RenderSystem* render = nullptr;

    explicit GameScene(Options options) {
        // The game's own lines (sign-in, ads, level set-up) would bury the figures.
        Log::get().setStderr(false);
        std::string error;
        if (const char* dir = std::getenv("QUORVEL_BENCH_ASSETS")) options.assetsDir = dir;
        if (!useAssetsFolder(options, error)) fail(error);
        // The same world in every case: the Village's animals, birds and torches draw at random.
        Random::seed(options.seed.value_or(1));
        applySetPrefs(options, prefs);
        prepareWorld(world, prefs);
        if (!startFirstScene(options, world)) fail("scene " + options.scene + " did not load (see quorvel --check)");
        render = installWindowRendering(world, error);
        if (!render) fail(error);
        setWindowSize(world, kWidth, kHeight);
    }
    ~GameScene() {
        render->shutdown();
        Log::get().setStderr(true);
    }
    [[noreturn]] static void fail(const std::string& why) {
        std::fprintf(stderr, "window_bench: %s\n", why.c_str());
        std::exit(1);
    }
};

// The Survival level scene at a level (args: level, batching), 60 frames in like the level
// screenshot of tests/window/window_cli_test.sh.
// Third arg: shader variants on (1) or off (0, the full Standard program for every draw).
void BM_GameLevel(benchmark::State& state) {
    Options options;
    options.scene = "GamePlaySurvival";
    options.setPrefs = {{"LevelSurvival", std::to_string(state.range(0))}};
    GameScene scene(options);
    scene.render->renderer().setShaderVariants(state.range(2) != 0);
    runFrames(state, scene.world, *scene.render, state.range(1) != 0, 60);
}
BENCHMARK(BM_GameLevel)->ArgNames({"level", "batching", "variants"})->ArgsProduct({{1, 20}, {1, 0}, {1}})
    ->Args({1, 1, 0})->Args({20, 1, 0})->Unit(benchmark::kMillisecond);

// The main menu scene (title, menu buttons, the stage behind), 30 frames in like its screenshot
// check in tests/window/game_scenes_test.sh.
void BM_GameMenu(benchmark::State& state) {
    Options options;
    options.scene = "MainMenu";
    GameScene scene(options);
    runFrames(state, scene.world, *scene.render, state.range(0) != 0, 30);
}
BENCHMARK(BM_GameMenu)->ArgName("batching")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The Village at 1280x720 (terrain, water, houses, 25 animated models), 60 frames in like
// its screenshot check in tests/world/village_e2e.sh.
void BM_GameVillage(benchmark::State& state) {
    Options options;
    options.scene = "Village";
    GameScene scene(options);
    runFrames(state, scene.world, *scene.render, state.range(0) != 0, 60);
}
BENCHMARK(BM_GameVillage)->ArgName("batching")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_LevelFrame(benchmark::State& state) {
    auto scene = levelScene();
    runFrames(state, *scene, state.range(0) != 0);
}
BENCHMARK(BM_LevelFrame)->ArgName("batching")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_MenuFrame(benchmark::State& state) {
    auto scene = menuScene();
    runFrames(state, *scene, state.range(0) != 0);
}
BENCHMARK(BM_MenuFrame)->ArgName("batching")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The raw renderer on 1,000 small cubes of one material: what batching saves per object.
void BM_ThousandCubes(benchmark::State& state) {
    auto scene = std::make_unique<Scene>();
    scene->camera({0, 0, -30}, {0, 0, 0});
    scene->object("Sun")->addComponent<Light>();
    auto m = scene->material({0.8f, 0.3f, 0.2f, 1});
    for (int i = 0; i < 1000; ++i)
        scene->prop(Primitive::Box, m,
                    {static_cast<float>(i % 40) - 20.f, static_cast<float>(i / 40) - 12.f, 0}, Vec3(0.4f));
    runFrames(state, *scene, state.range(0) != 0);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandCubes)->ArgName("batching")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same 1,000 cubes through the engine and through the raw GL loop, frame for frame in
// turn: `ratio` is the engine's wall time per frame over the raw loop's. Arg: shader variants
// on (1) or every draw with the full Standard program (0, as before variants).
void BM_ThousandCubesEngineOverRaw(benchmark::State& state) {
    auto scene = std::make_unique<Scene>();
    scene->render->renderer().setShaderVariants(state.range(0) != 0);
    scene->camera({0, 0, -30}, {0, 0, 0});
    scene->object("Sun")->addComponent<Light>();
    auto m = scene->material({0.8f, 0.3f, 0.2f, 1});
    std::vector<Mat4> models;
    for (int i = 0; i < 1000; ++i) {
        const Vec3 at(static_cast<float>(i % 40) - 20.f, static_cast<float>(i / 40) - 12.f, 0);
        scene->prop(Primitive::Box, m, at, Vec3(0.4f));
        models.push_back(glm::scale(glm::translate(Mat4(1), at), Vec3(0.4f)));
    }
    DrawCamera camera;
    camera.position = Vec3(0, 0, -30);
    const Mat4 viewProj = projectionMatrix(camera, static_cast<float>(kWidth) / kHeight) * viewMatrix(camera);
    RawGlCubes raw;
    if (!raw.init(Mesh::primitive(Primitive::Box), models, viewProj, kWidth, kHeight)) {
        state.SkipWithError("raw GL shader did not build");
        return;
    }
    scene->world.frame(1.0 / 60);
    raw.frame();
    glFinish();
    using Clock = std::chrono::steady_clock;
    // The calling thread's CPU time too: with LP_NUM_THREADS=0 llvmpipe rasterises on this
    // thread, and that figure holds still on a busy machine where wall time does not.
    const auto threadCpu = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    };
    double rawSeconds = 0, engineSeconds = 0, rawCpu = 0, engineCpu = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const double c0 = threadCpu();
        raw.frame();
        glFinish();
        const auto t1 = Clock::now();
        const double c1 = threadCpu();
        scene->world.frame(1.0 / 60);
        glFinish();
        const auto t2 = Clock::now();
        const double c2 = threadCpu();
        rawSeconds += std::chrono::duration<double>(t1 - t0).count();
        engineSeconds += std::chrono::duration<double>(t2 - t1).count();
        rawCpu += c1 - c0;
        engineCpu += c2 - c1;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["raw_ms"] = rawSeconds * 1000 / frames;
    state.counters["engine_ms"] = engineSeconds * 1000 / frames;
    state.counters["ratio"] = rawSeconds > 0 ? engineSeconds / rawSeconds : 0;
    state.counters["cpu_ratio"] = rawCpu > 0 ? engineCpu / rawCpu : 0;
}
BENCHMARK(BM_ThousandCubesEngineOverRaw)->ArgName("variants")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// 200 props of 4 materials under a CombineMeshes (args: mode 0 separate renderers with batching
// off, 1 separate with batching on, 2 combined with batching off), a sun with shadows, no ground:
// combined, the props are one call per material (+ one shadow call each).
void BM_CombinedMarket(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    auto s = std::make_unique<Scene>();
    s->camera({0, 14, -14}, {40, 0, 0});
    auto* sun = s->object("Sun")->addComponent<Light>();
    sun->shadows = true;
    sun->object().setLocalEuler({50, -30, 0});
    const Colour colours[4] = {{0.6f, 0.4f, 0.2f, 1}, {0.6f, 0.6f, 0.6f, 1}, {0.9f, 0.2f, 0.1f, 1}, {0.2f, 0.7f, 0.2f, 1}};
    std::vector<std::shared_ptr<Material>> mats;
    for (const Colour& c : colours) mats.push_back(s->material(c));
    SceneObject* market = s->object("Market");
    const Primitive meshes[4] = {Primitive::Box, Primitive::Sphere, Primitive::Cylinder, Primitive::Capsule};
    for (int i = 0; i < 200; ++i) {
        SceneObject* o = s->object("Prop", {static_cast<float>(i % 20) * 1.5f - 14.f, 0.5f, static_cast<float>(i / 20) * 1.5f}, market);
        o->setLocalScale(Vec3(0.7f));
        auto* r = o->addComponent<MeshDrawer>();
        r->mesh = meshes[i % 4];
        r->materials.push_back({MaterialAsset::wrap(mats[static_cast<std::size_t>((i / 4) % 4)]), "m"});
    }
    if (mode == 2) market->addComponent<CombineMeshes>();
    runFrames(state, *s, mode == 1);
}
BENCHMARK(BM_CombinedMarket)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The Village (its every material on the Curved shader) 60 frames in with the bend preset,
// or the same frame with those materials switched to Standard (arg curved), batching on.
// curved: 1 the Village's materials on Curved under the bend preset, 2 on Curved left flat
// (the shader's own cost, without the casters the bend brings into the shadow), 0 on Standard.
void BM_CurvedVillage(benchmark::State& state) {
    const bool curved = state.range(0) != 0;
    const bool bent = state.range(0) == 1;
    Options options;
    options.scene = "Village";
    GameScene scene(options);
    auto controls = scene.world.findComponents<CurvedControls>();
    if (controls.size() != 1) GameScene::fail("the Village holds no CurvedControls");
    // Loaded materials are cached across cases: set the shader either way.
    for (const auto& ref : controls[0]->Mats)
        if (ref) ref.asset->shared->shader = curved ? "Curved" : "Standard";
    if (bent) controls[0]->CurvedStart();
    else if (curved) controls[0]->BattleShader();  // an earlier case's bend stays on the cached materials
    runFrames(state, scene.world, *scene.render, true, 60);
    state.counters["curved_materials"] = static_cast<double>(controls[0]->Mats.size());
}
BENCHMARK(BM_CurvedVillage)->ArgName("curved")->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A village-like frame (96 ground tiles of 10 x 10 cells, 40 houses with roofs, a sun with
// shadows) drawn with the Curved shader under the bend preset, or with Standard (arg curved).
void BM_CurvedVillageLike(benchmark::State& state) {
    const bool curved = state.range(0) != 0;
    auto s = std::make_unique<Scene>();
    s->camera({0, 2.2f, -10}, {3, 0, 0});
    auto* sun = s->object("Sun")->addComponent<Light>();
    sun->shadows = true;
    sun->object().setLocalEuler({40, 30, 0});
    auto ground = s->material({0.35f, 0.6f, 0.3f, 1}), stone = s->material({0.62f, 0.6f, 0.56f, 1}),
         roof = s->material({0.7f, 0.25f, 0.18f, 1});
    for (auto* m : {ground.get(), stone.get(), roof.get()}) m->shader = curved ? "Curved" : "Standard";
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 12; ++j)
            s->prop(Primitive::Plane, ground, {-175.f + static_cast<float>(i) * 50.f, 0, -35.f + static_cast<float>(j) * 50.f}, {5, 1, 5});
    for (int h = 0; h < 40; ++h) {
        const float x = (h % 2 ? 1.f : -1.f) * (10.f + static_cast<float>(h % 5) * 6.f), z = 15.f + static_cast<float>(h) * 12.f;
        s->prop(Primitive::Box, stone, {x, 2, z}, {6, 4, 6});
        s->prop(Primitive::Box, roof, {x, 4.6f, z}, {6.6f, 1.6f, 6.6f});
    }
    auto* controls = s->object("CurvedWorld")->addComponent<CurvedControls>();
    for (auto& m : {ground, stone, roof}) controls->Mats.push_back({MaterialAsset::wrap(m), m->name});
    controls->CurvedStart();
    runFrames(state, *s, true);
}
BENCHMARK(BM_CurvedVillageLike)->ArgName("curved")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    // A GL context without a screen: SDL's offscreen driver.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GlWindow window;
    GlWindow::Settings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.vsync = false;
    const auto opened = window.open(settings);
    if (opened.status != GlWindow::OpenStatus::Ok) {
        std::fprintf(stderr, "window_bench: %s\n", opened.message.c_str());
        return 1;
    }
    std::printf("GL renderer: %s\n", window.rendererName().c_str());
    // Another assets folder (shaders and scenes): two builds or two looks side by side.
    if (const char* dir = std::getenv("QUORVEL_BENCH_ASSETS")) {
        Assets::get().setRoot(std::filesystem::absolute(dir).string());
        std::printf("assets: %s\n", dir);
    }
    // A second of frames per case unless the command line says otherwise (the smoke test does).
    std::vector<char*> args(argv, argv + argc);
    std::string minTime = "--benchmark_min_time=1";
    if (std::none_of(args.begin(), args.end(), [](const char* a) { return std::strncmp(a, "--benchmark_min_time", 20) == 0; }))
        args.push_back(minTime.data());
    args.push_back(nullptr);
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
