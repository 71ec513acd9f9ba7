// Fog, ambient and reflection written at run time reach the next frame's draw list
// (the village's swimming and doorways change them while the scene runs).
#include <gtest/gtest.h>

#include "platform/gfx/SceneSettings.h"
#include "platform/gfx/gl/SceneGatherer.h"
#include "support/TestWorld.h"

namespace quorvel::test {
namespace {

TEST(EnvironmentGather, RunTimeFogAndAmbientReachTheDrawList) {
    TestWorld t;
    SceneSettings& s = SceneSettings::of(t.world());
    RenderList list;
    gatherScene(t.world(), list);
    EXPECT_FALSE(list.environment.fog);
    s.fog.on = true;
    s.fog.start = 5, s.fog.end = 15;
    s.fog.colour = Colour(0.1f, 0.3f, 0.4f, 1);
    s.ambientIntensity = 0.5f;
    s.reflectionIntensity = 0.25f;
    RenderList next;
    gatherScene(t.world(), next);
    EXPECT_TRUE(next.environment.fog);
    EXPECT_FLOAT_EQ(next.environment.fogStart, 5);
    EXPECT_FLOAT_EQ(next.environment.fogEnd, 15);
    EXPECT_EQ(next.environment.fogColour, Colour(0.1f, 0.3f, 0.4f, 1));
    EXPECT_EQ(next.environment.ambient, s.ambientColour * 0.5f);
    EXPECT_FLOAT_EQ(next.environment.reflection, 0.25f);
}

}  // namespace
}  // namespace quorvel::test
