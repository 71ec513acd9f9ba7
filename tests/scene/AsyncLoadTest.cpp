// Asynchronous loads: progress over frames, activation at the end of a frame,
// and every onCreate/onEnable of the new scene before any onStart.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/Probe.h"
#include "platform/scene/SceneManager.h"
#include "scene/AssetsFixture.h"

namespace quorvel::test {
namespace {

std::string probes(int n) {
    std::string s = R"({ "objects": [ )";
    for (int i = 0; i < n; ++i)
        s += std::string(i ? "," : "") + R"({ "name": "P)" + std::to_string(i) +
             R"(", "components": [ { "type": "Probe", "value": )" + std::to_string(i) + "} ] }";
    return s + "] }";
}

// Steps until the worker thread has parsed the file (bounded; parsing a tiny file takes microseconds).
void stepUntilParsed(TestWorld& tw, const SceneLoad& load) {
    for (int i = 0; i < 2000 && load.progress() == 0 && !load.isDone(); ++i) {
        tw.step();
        if (load.progress() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(AsyncLoad, ProgressGrowsToNineTenthsThenActivatesAtTheEndOfAFrame) {
    AssetsFixture assets;
    assets.scene("Old", R"({ "objects": [ { "name": "Old", "components": [ { "type": "Probe" } ] } ] })");
    assets.scene("New", probes(10));
    Journal journal;  // outlives the world, whose teardown still writes to it
    TestWorld tw;
    Probe::defaultJournal = &journal;
    SceneManager& scenes = SceneManager::of(tw.world());
    ASSERT_TRUE(scenes.loadNow("Old"));
    tw.step();
    journal.clear();

    scenes.setSliceSize(3);  // 10 objects + 10 field sets: 7 slices
    auto load = scenes.loadAsync("New");
    std::vector<float> progress{load->progress()};
    stepUntilParsed(tw, *load);
    int framesAtNineTenths = 0;
    for (int i = 0; i < 50 && !load->isDone(); ++i) {
        progress.push_back(load->progress());
        if (load->progress() == 0.9f) ++framesAtNineTenths;
        // Nothing of the new scene is visible, and the old scene runs on, until activation.
        EXPECT_FALSE(tw.world().find("P0"));
        EXPECT_TRUE(tw.world().find("Old"));
        tw.step();
    }
    Probe::defaultJournal = nullptr;
    ASSERT_TRUE(load->isDone());
    EXPECT_FALSE(load->failed());
    EXPECT_EQ(load->progress(), 1.0f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GE(progress.size(), 7u);  // built across frames, not at once
    EXPECT_EQ(framesAtNineTenths, 1);
    EXPECT_EQ(scenes.activeScene(), "New");
    EXPECT_FALSE(tw.world().find("Old"));

    // Old scene gone first, then every create/enable of the new one; starts follow next frame.
    std::string expected = "Old.disable Old.destroy";
    for (int i = 0; i < 10; ++i) expected += " P" + std::to_string(i) + ".create P" + std::to_string(i) + ".enable";
    EXPECT_EQ(journal.str(), expected);
    journal.clear();
    Probe::defaultJournal = &journal;
    for (auto* p : tw.world().findComponents<Probe>()) p->journal = &journal;
    tw.step();
    Probe::defaultJournal = nullptr;
    EXPECT_EQ(journal.entries.size(), 10u);
    EXPECT_EQ(journal.entries.front(), "P0.start");
    EXPECT_EQ(tw.world().find("P7")->getComponent<Probe>()->value, 7);
}

TEST(AsyncLoad, HeldActivationWaitsAtNineTenths) {
    AssetsFixture assets;
    assets.scene("New", probes(2));
    TestWorld tw;
    SceneManager& scenes = SceneManager::of(tw.world());
    auto load = scenes.loadAsync("New");
    load->allowActivation = false;
    stepUntilParsed(tw, *load);
    tw.step(5);
    EXPECT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());
    EXPECT_FALSE(tw.world().find("P0"));
    load->allowActivation = true;
    tw.step();
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(tw.world().find("P0"));
}

TEST(AsyncLoad, BrokenOrMissingScenesFailAndTheCurrentSceneStays) {
    AssetsFixture assets;
    assets.scene("Old", R"({ "objects": [ { "name": "Old" } ] })");
    assets.scene("Bad", R"({ "objects": [ { "name": "A" }, { "name": "B", "components": [ { "type": "Nope" } ] } ] })");
    TestWorld tw;
    SceneManager& scenes = SceneManager::of(tw.world());
    ASSERT_TRUE(scenes.loadNow("Old"));
    for (const char* name : {"Bad", "Missing"}) {
        SCOPED_TRACE(name);
        scenes.setSliceSize(1);
        auto load = scenes.loadAsync(name);
        stepUntilParsed(tw, *load);
        tw.step(10);
        EXPECT_TRUE(load->isDone());
        EXPECT_TRUE(load->failed());
        EXPECT_LT(load->progress(), 0.9f);
        EXPECT_EQ(scenes.activeScene(), "Old");
        EXPECT_TRUE(tw.world().find("Old"));
        EXPECT_FALSE(tw.world().find("A"));
    }
    EXPECT_TRUE(tw.log().contains("error: scenes/Bad.json: B: components[0]: unknown component type \"Nope\""));
    EXPECT_TRUE(tw.log().contains("error: scenes/Missing.json: no such file"));
}

TEST(AsyncLoad, ANewerLoadReplacesOneInFlight) {
    AssetsFixture assets;
    assets.scene("First", probes(20));
    assets.scene("Second", R"({ "objects": [ { "name": "Second" } ] })");
    TestWorld tw;
    SceneManager& scenes = SceneManager::of(tw.world());
    scenes.setSliceSize(2);
    auto first = scenes.loadAsync("First");
    stepUntilParsed(tw, *first);
    tw.step();
    auto second = scenes.loadAsync("Second");
    EXPECT_TRUE(first->failed());
    stepUntilParsed(tw, *second);
    tw.step(3);
    EXPECT_TRUE(second->isDone());
    EXPECT_TRUE(tw.world().find("Second"));
    EXPECT_FALSE(tw.world().find("P0"));
    // The replaced load's half-built objects are gone, not left staged.
    EXPECT_EQ(tw.world().allObjects().size(), 1u);
}

// The window's path: frames do not wait for the worker's parse, so the old scene
// runs on with progress at 0 until the parse is in, and the load still completes.
TEST(AsyncLoad, WithoutWaitingForTheParseFramesGoOnAndTheLoadCompletes) {
    AssetsFixture assets;
    assets.scene("Old", R"({ "objects": [ { "name": "Old", "components": [ { "type": "Probe" } ] } ] })");
    assets.scene("New", probes(200));
    TestWorld tw;
    SceneManager& scenes = SceneManager::of(tw.world());
    scenes.setWaitForParse(false);
    ASSERT_TRUE(scenes.loadNow("Old"));
    tw.step();
    auto load = scenes.loadAsync("New");
    // Real time, bounded: the parse runs on another thread.
    for (int i = 0; i < 5000 && !load->isDone(); ++i) {
        if (load->progress() == 0) {
            EXPECT_TRUE(tw.world().find("Old"));
            EXPECT_FALSE(tw.world().find("P0"));
        }
        tw.step();
        if (!load->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(load->isDone());
    EXPECT_FALSE(load->failed());
    EXPECT_EQ(scenes.activeScene(), "New");
    EXPECT_FALSE(tw.world().find("Old"));
    EXPECT_EQ(tw.world().findComponents<Probe>().size(), 200u);
}

}  // namespace
}  // namespace quorvel::test
