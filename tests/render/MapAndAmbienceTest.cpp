/*
 * Covers three small scene components: map markers that follow a player and a quest target, a
 * light whose intensity wanders at random, and a wheel turning at constant speed. The map and
 * light tests build a fixture, change the scene, step frames and read the result from the UI or
 * the light. Missing parts must lead to a single error line and no further work. The wheel is
 * stepped at several frame lengths to show that its speed depends on time alone.
 */
#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "platform/gfx/Light.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFrame.h"
#include "render/LightFlickering.h"
#include "render/PlayerMap.h"
#include "render/RenderFixture.h"
#include "render/Samoflange.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

struct Map {
    TestWorld t;
    SceneObject* player = nullptr;
    SceneObject* target = nullptr;
    Image* playerMarker = nullptr;
    Image* questMarker = nullptr;
    PlayerMap* map = nullptr;
    // The player is created and tagged before PlayerMap is added, so it can be found by tag at
    // start. Passing false leaves the tag unused.
    explicit Map(bool withPlayer = true) {
        if (withPlayer) {
            player = t.create("Hero");
            player->setTag("Player");
            player->setPosition({12, 3, -40});
        }
        target = t.create("Quest");
        target->setPosition({-5, 7, 8});
        SceneObject* ui = t.create("Map");
        // A marker needs both parts: UiFrame holds the position the tests read, and Image is what
        // gets shown or hidden.
        auto marker = [&](const char* name) {
            SceneObject* o = t.create(name, ui);
            o->addComponent<UiFrame>();
            return o->addComponent<Image>();
        };
        playerMarker = marker("PlayerMarker");
        questMarker = marker("QuestMarker");
        map = ui->addComponent<PlayerMap>();
        map->PlayerSprite = playerMarker;
        map->QuestTargetSprite = questMarker;
        map->questTarget = target;
    }
    Vec2 at(const Image* i) const { return i->object().getComponent<UiFrame>()->anchoredPosition; }
};

TEST(PlayerMap, MarkersSitAtWorldXZAndTheQuestMarkerShowsOnlyForAnActiveTarget) {
    Map m;
    m.t.step(1, 0.02);
    // World position (12, 3, -40) becomes (12, -40): x and z are taken over unscaled and the
    // height is dropped.
    EXPECT_EQ(m.at(m.playerMarker), Vec2(12, -40));
    EXPECT_EQ(m.map->PlayerX, 12.f);
    EXPECT_EQ(m.map->PlayerY, -40.f);
    EXPECT_EQ(m.at(m.questMarker), Vec2(-5, 8));
    EXPECT_TRUE(m.questMarker->enabled());

    // Set but inactive: hidden, yet its position still follows.
    m.target->setActive(false);
    m.target->setPosition({20, 0, 21});
    m.player->setPosition({1, 0, 2});
    m.t.step(1, 0.02);
    EXPECT_FALSE(m.questMarker->enabled());
    EXPECT_EQ(m.at(m.questMarker), Vec2(20, 21));
    EXPECT_EQ(m.at(m.playerMarker), Vec2(1, 2));

    // Active itself is what counts, not an inactive parent.
    m.target->setActive(true);
    m.target->setParent(m.t.create("Off"));
    // The target's own flag is still on, only its parent is off, and the marker must remain
    // visible.
    m.target->parent()->setActive(false);
    m.t.step(1, 0.02);
    EXPECT_TRUE(m.questMarker->enabled());

    // Cleared: hidden in the same frame.
    m.map->questTarget = nullptr;
    m.t.step(1, 0.02);
    EXPECT_FALSE(m.questMarker->enabled());
    EXPECT_EQ(m.t.log().linesStartingWith("error: ").size(), 0u);
}

TEST(PlayerMap, NoPlayerIsOneErrorLineThenNothingAndCheckWantsBothImages) {
    Map m(false);
    m.t.step(5, 0.02);
    EXPECT_EQ(m.t.log().linesStartingWith("error: ").size(), 1u) << m.t.log().joined();
    EXPECT_TRUE(m.t.log().contains("PlayerMap.Start: no object tagged \"Player\""));
    // The quest target is set, yet its marker hasn't moved: without a player the whole update
    // stops, not just the player's half.
    EXPECT_EQ(m.at(m.questMarker), Vec2(0));
    // A missing player is found only at run time; the data check looks at the component's own
    // fields.
    EXPECT_EQ(runChecks(m.t.world()), std::vector<std::string>{});
    m.map->QuestTargetSprite = nullptr;
    EXPECT_TRUE(mentions(runChecks(m.t.world()), "PlayerMap.QuestTargetSprite is not set"));
}

struct Torch {
    TestWorld t;
    Light* light = nullptr;
    LightFlickering* flicker = nullptr;
    explicit Torch(float smooth, bool withLight = true) {
        SceneObject* o = t.create("Torch");
        if (withLight) {
            light = o->addComponent<Light>();
            // A known starting value inside the 0 to 7 range, against which the tests measure
            // change.
            light->intensity = 2;
        }
        flicker = o->addComponent<LightFlickering>();
        flicker->smooth = smooth;
    }
};

TEST(LightFlickering, BlendsTowardADrawInZeroToSevenByFrameTimeTimesSmooth) {
    Random::seed(3);
    // With smooth at 0 the blend factor is 0 on every frame, so the draws have no effect.
    Torch still(0);
    still.t.step(20, 0.02);
    EXPECT_EQ(still.light->intensity, 2.f);

    // Frame time x smooth of 1 or more jumps straight to each frame's draw.
    Torch jumpy(60);
    std::vector<float> seen;
    for (int i = 0; i < 50; ++i) {
        jumpy.t.step(1, 0.02);
        seen.push_back(jumpy.light->intensity);
    }
    const auto [lo, hi] = std::minmax_element(seen.begin(), seen.end());
    EXPECT_GE(*lo, 0.f);
    EXPECT_LE(*hi, 7.f);
    // Shows that the values really vary, as a constant light would pass the two range checks
    // above.
    EXPECT_GT(*hi - *lo, 3.f);

    // Half way: the blend moves at most half the distance to any draw.
    Torch soft(25);
    const float before = soft.light->intensity;
    soft.t.step(1, 0.02);
    EXPECT_LE(std::abs(soft.light->intensity - before), 3.5f + 1e-5f);
    EXPECT_GE(soft.light->intensity, before * 0.5f - 1e-5f);

    // Disabled: untouched.
    Torch off(60);
    off.light->setEnabled(false);
    off.t.step(10, 0.02);
    EXPECT_EQ(off.light->intensity, 2.f);
}

TEST(LightFlickering, NoLightIsOneErrorLineThenNothing) {
    Torch dark(5, false);
    dark.t.step(10, 0.02);
    EXPECT_EQ(dark.t.log().linesStartingWith("error: ").size(), 1u) << dark.t.log().joined();
    EXPECT_TRUE(mentions(runChecks(dark.t.world()), "LightFlickering needs a Light"));
}

TEST(Samoflange, TurnsOnceAroundItsOwnXAxisEveryTwelveSecondsAtAnyFrameRate) {
    for (double dt : {0.02, 1.0 / 60.0, 0.1}) {
        TestWorld t;
        SceneObject* o = t.create("Wheel");
        o->setEuler({0, 90, 0});
        o->addComponent<Samoflange>();
        // Rounded because 3.0 / dt may land just below a whole number and a plain cast would lose
        // a frame. The three steps give 150, 180 and 30 frames.
        const int frames = static_cast<int>(std::lround(3.0 / dt));
        t.step(frames, dt);
        // A quarter turn about the local x axis, which the yaw points along world -z.
        const Vec3 up = o->up();
        // Subtracts the part of up that lies along world x; nothing may remain, so up points along
        // that axis. The absolute value in the next check leaves the sense of rotation open.
        EXPECT_NEAR(glm::length(up - Vec3(-1, 0, 0) * glm::dot(up, Vec3(-1, 0, 0))), 0.f, 1e-3f);
        EXPECT_NEAR(std::abs(glm::dot(up, kRight)), 1.f, 1e-3f) << dt;
        // Turning about its own x axis must leave that axis where the yaw put it.
        EXPECT_NEAR(glm::dot(o->right(), Vec3(0, 0, -1)), 1.f, 1e-4f);
        // Three more quarters complete the 12 s, and up is back where it began.
        t.step(frames * 3, dt);
        EXPECT_NEAR(glm::dot(o->up(), kUp), 1.f, 1e-3f) << "a full turn at 12 s, dt " << dt;
    }
}

}  // namespace
