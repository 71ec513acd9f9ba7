// Balance and panning of the mixer, without a sound device.
#include <gtest/gtest.h>

#include "platform/media/mixer/AudioDevice.h"
#include "platform/media/mixer/MixerSystem.h"

namespace quorvel {
namespace {

TEST(Mixer, PanGainsAreEqualPowerAndFullInTheMiddle) {
    struct Case {
        float pan;
        int left, right;
    };
    // Pan is clamped, so -5 acts as -1, and NAN falls back to the middle. For 0.5 the values fit
    // an angle of 1.5 * 45 = 67.5 degrees: left √2 * cos = 0.541, or 138, while right would exceed
    // 1 and is capped at 255.
    const Case cases[] = {{-1, 255, 0}, {0, 255, 255}, {1, 0, 255}, {-5, 255, 0}, {0.5f, 138, 255}, {NAN, 255, 255}};
    for (const Case& c : cases) {
        const PanGains g = panGains(c.pan);
        EXPECT_EQ(g.left, c.left) << c.pan;
        EXPECT_EQ(g.right, c.right) << c.pan;
    }
}

TEST(Mixer, PanFollowsTheListenersRight) {
    const Vec3 at(0), right(1, 0, 0);
    struct Case {
        Vec3 source;
        float pan;
    };
    // Distance does not matter, only direction: (3, 0, 3) normalised has 0.7071 along the right
    // axis. A source at the listener has no direction and gives 0.
    const Case cases[] = {{{5, 0, 0}, 1}, {{-5, 0, 0}, -1}, {{0, 0, 5}, 0}, {{0, 0, -5}, 0},
                          {{3, 0, 3}, 0.7071f}, {{0, 0, 0}, 0}};
    for (const Case& c : cases) EXPECT_NEAR(panFor(at, right, c.source), c.pan, 1e-3f) << c.source.x << "," << c.source.z;
    EXPECT_NEAR(panFor(at, Vec3(0, 0, -1), {0, 0, 5}), -1, 1e-4f);  // a turned listener
}

}  // namespace
}  // namespace quorvel
