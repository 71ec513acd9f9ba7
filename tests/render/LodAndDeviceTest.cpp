/*
 * Tests LODcontrol, which keeps one of several models active according to the camera's distance,
 * and CpuMain, which logs device facts at start. The LOD tests move the camera along z, step a
 * frame so the component can pick a band, then read which model is active. Faulty setups are tried
 * both at run time, where one error line is expected however many frames pass, and through the
 * data checks.
 */
#include <gtest/gtest.h>

#include "platform/core/Device.h"
#include "platform/gfx/Camera.h"
#include "render/CpuMain.h"
#include "render/LODcontrol.h"
#include "render/RenderFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The tree stays at the origin and the camera moves only along z, so the value given to at() is
// the distance itself.
struct Lod {
    TestWorld t;
    Camera* cam = nullptr;
    LODcontrol* lod = nullptr;
    std::vector<SceneObject*> models;
    Lod(std::vector<float> ranges, int modelCount) {
        cam = t.create("Camera")->addComponent<Camera>();
        SceneObject* tree = t.create("Tree");
        lod = tree->addComponent<LODcontrol>();
        lod->distRanges = std::move(ranges);
        lod->playerCam = cam;
        for (int i = 0; i < modelCount; ++i) {
            models.push_back(t.create("Model" + std::to_string(i), tree));
            lod->lodModels.emplace_back(models.back());
        }
    }
    // Gives the index only when exactly one model is on. Otherwise the result is -10 minus the
    // number that are on, so -10 means none and -12 means two, and neither can be taken for an
    // index.
    int onModel() const {
        int on = -1, count = 0;
        for (std::size_t i = 0; i < models.size(); ++i)
            if (models[i]->activeSelf()) on = static_cast<int>(i), ++count;
        return count == 1 ? on : -10 - count;
    }
    void at(float z) { cam->object().setPosition({0, 0, z}); }
};

TEST(LODcontrol, TheFirstThresholdAboveTheDistancePicksTheBandAndEqualGoesFarther) {
    // With thresholds 10 and 30, a distance of 10 is not below 10 but is below 30, giving model 1.
    // In the unsorted list 30, 10, a distance of 20 already stops at 30 and gives model 0, while
    // 31 passes both and gives 2, so model 1 is never chosen.
    struct Case {
        std::vector<float> ranges;
        float distance;
        int model;
    } cases[] = {
        {{10, 30}, 5, 0}, {{10, 30}, 10, 1}, {{10, 30}, 29.9f, 1}, {{10, 30}, 30, 2}, {{10, 30}, 500, 2},
        {{}, 3, 0},
        {{30, 10}, 5, 0}, {{30, 10}, 20, 0}, {{30, 10}, 31, 2},  // unsorted: array order wins
    };
    for (const Case& c : cases) {
        // One model more than thresholds, the last being for distances beyond them all. With no
        // thresholds that leaves just model 0.
        Lod w(c.ranges, static_cast<int>(c.ranges.size()) + 1);
        w.at(c.distance);
        w.t.step(1, 0.02);
        EXPECT_EQ(w.onModel(), c.model) << c.distance;
        EXPECT_EQ(w.lod->currentLevel(), c.model);
    }
}

TEST(LODcontrol, AllModelsOffUntilTheFirstFrameThenOneAtATimeSwitchingOnlyOnChange) {
    Lod w({10, 30}, 3);
    // Models the scene left on are switched off at start; the first frame switches one on.
    for (SceneObject* m : w.models) m->setActive(true);
    // -2 marks that no band has been picked yet; it differs from every model index.
    EXPECT_EQ(w.lod->currentLevel(), -2);
    w.at(40);
    w.t.step(1, 0.02);
    EXPECT_EQ(w.onModel(), 2);
    // A model switched on by hand stays so while the band holds: nothing switches without a change.
    w.models[0]->setActive(true);
    w.t.step(3, 0.02);
    EXPECT_TRUE(w.models[0]->activeSelf());
    // Put back by hand, since onModel() accepts only a single active model.
    w.models[0]->setActive(false);
    w.at(15);
    w.t.step(1, 0.02);
    EXPECT_EQ(w.onModel(), 1);
    w.at(0);
    w.t.step(1, 0.02);
    EXPECT_EQ(w.onModel(), 0);
}

TEST(LODcontrol, TooFewModelsOrNoCameraIsOneErrorLineAndTheModelStays) {
    // Two thresholds need three models. Distance 5 picks model 0, but 50 asks for the absent model
    // 2, so the component stays on 0 and reports once over five frames.
    Lod few({10, 30}, 2);
    few.at(5);
    few.t.step(1, 0.02);
    few.at(50);
    few.t.step(5, 0.02);
    EXPECT_EQ(few.onModel(), 0);
    EXPECT_EQ(few.lod->currentLevel(), 0);
    EXPECT_EQ(few.t.log().linesStartingWith("error: ").size(), 1u) << few.t.log().joined();
    EXPECT_TRUE(mentions(runChecks(few.t.world()), "needs one more model than thresholds"));

    Lod blind({10}, 2);
    blind.lod->playerCam = nullptr;
    blind.t.step(4, 0.02);
    // Without a camera no band is ever chosen, so the level keeps its starting value.
    EXPECT_EQ(blind.lod->currentLevel(), -2);
    EXPECT_EQ(blind.t.log().linesStartingWith("error: ").size(), 1u);
    EXPECT_TRUE(blind.t.log().contains("LODcontrol.Update: playerCam is not set"));
    EXPECT_TRUE(mentions(runChecks(blind.t.world()), "LODcontrol.playerCam is not set"));
}

TEST(LODcontrol, CheckRefusesAModelThatIsTheLodObjectOrItsAncestor) {
    Lod w({10}, 2);
    EXPECT_EQ(runChecks(w.t.world()), std::vector<std::string>{});
    SceneObject* holder = w.t.create("Holder");
    // Makes Holder the parent of the LOD object, so entry 0 is an ancestor and entry 1 the object
    // itself.
    w.lod->object().setParent(holder);
    w.lod->lodModels[0] = holder;
    w.lod->lodModels[1] = &w.lod->object();
    const auto errors = runChecks(w.t.world());
    EXPECT_TRUE(mentions(errors, "lodModels[0] is the LOD object or holds it")) << ::testing::PrintToString(errors);
    EXPECT_TRUE(mentions(errors, "lodModels[1] is the LOD object or holds it"));
}

TEST(CpuMain, WritesItsFiveLinesOnceAtStart) {
    TestWorld t;
    Device& d = Device::of(t.world());
    d.setGraphics("Test GPU", 512);
    t.create("Report")->addComponent<CpuMain>();
    t.step(5, 0.02);
    // The processor values are read from the same Device instead of being written out, so the test
    // doesn't depend on the machine. Comparing the full log after five frames also proves that
    // nothing is repeated.
    const std::vector<std::string> want{std::to_string(d.processorCount()), std::to_string(d.processorFrequencyMHz()),
                                        d.processorType(), "512", "Test GPU"};
    EXPECT_EQ(t.log().lines(), want);
}

}  // namespace
