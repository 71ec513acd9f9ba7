/*
 * Checks what a headless Device reports, how a quit ends the run, and how the processor speed is
 * read. Each test builds its own TestWorld and takes the Device from that world. The log is
 * checked as well as the values, since a refused setting shows up only as an error line and an
 * unchanged value.
 */
#include <gtest/gtest.h>

#include <fstream>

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
    // A refused value leaves the earlier one in place. This call and setScreenSize(0, 10) log one
    // error each, which makes the two counted below.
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

TEST(Device, ProcessorFrequencyFromCpufreqThenCpuinfoElseZero) {
    TempDir dir;
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir.file(name)) << text;
        return dir.file(name);
    };
    const std::string missing = dir.file("none");
    const std::string maxFreq = write("max", "3500000\n");
    const std::string garbage = write("garbage", "fast\n");
    const std::string info = write("cpuinfo", "processor\t: 0\ncpu MHz\t\t: 2596.126\nprocessor\t: 1\ncpu MHz\t\t: 2800.4\n");
    const std::string noMhz = write("cpuinfo-arm", "processor\t: 0\nBogoMIPS\t: 48.00\n");
    struct Case { std::string freq, info; int want; };
    // The first file holds kHz, so 3500000 gives 3500. Text that is not a number falls through to
    // the second file, where the result is 2800 from 2800.4 and not the first core's 2596.
    for (const Case& c : {Case{maxFreq, info, 3500}, Case{missing, info, 2800}, Case{garbage, info, 2800},
                          Case{missing, noMhz, 0}, Case{missing, missing, 0}})
        EXPECT_EQ(Device::readProcessorMHz(c.freq, c.info), c.want) << c.freq << " " << c.info;
    TestWorld t;
    // The host may offer neither source, so zero has to pass here.
    EXPECT_GE(Device::of(t.world()).processorFrequencyMHz(), 0);
}

}  // namespace
