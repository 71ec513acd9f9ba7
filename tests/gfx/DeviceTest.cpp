#include <gtest/gtest.h>

#include "platform/core/Device.h"
#include "platform/core/Trace.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

TEST(Device, HeadlessReportsTheHostAndNoGraphics) {
    TestWorld t;
    Device& d = Device::of(t.world());
    EXPECT_GE(d.processorCount(), 1);
    EXPECT_GT(d.systemMemoryMB(), 0);
    EXPECT_FALSE(d.processorType().empty());
    EXPECT_EQ(d.graphicsDeviceName(), "none");
    EXPECT_EQ(d.screenWidth(), 1280);
    d.setScreenSize(0, 10);
    EXPECT_EQ(d.screenWidth(), 1280);
    d.setSleepTimeout(Device::kNeverSleep);
    EXPECT_EQ(d.sleepTimeout(), -1);
    d.setSleepTimeout(-7);
    EXPECT_EQ(d.sleepTimeout(), -1);
    EXPECT_EQ(t.log().linesStartingWith("error: ").size(), 2u);
}

TEST(Device, QuitEndsTheRunWithExitZeroAndIsTraced) {
    TestWorld t;
    Trace::get().startCapture();
    Device::of(t.world()).quit(t.world());
    EXPECT_EQ(Trace::get().stopCapture(), std::vector<std::string>{"0 quit exit 0"});
    EXPECT_TRUE(t.world().quitRequested());
    EXPECT_EQ(t.world().exitCode(), 0);
}

}  // namespace
