#pragma once
// The device the game runs on: processor, memory, graphics, screen size, the
// screen's sleep timeout, and quitting. Headless, processor and memory are the
// host's, graphics is "none", and the screen is the headless frame size.
#include <string>

#include "platform/core/World.h"

namespace quorvel {

class Device final : public WorldSystem {
public:
    static Device& of(World& world) { return world.system<Device>(); }

    // Sleep timeout values: never dim the screen, or follow the system setting.
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;

    Device();
    // Reads the frequency from cpufreq's maximum (kHz) or else cpuinfo's "cpu MHz"; 0 when neither
    // holds a positive number. Exposed for tests with their own files.
    static int readProcessorMHz(const std::string& cpufreqMaxPath, const std::string& cpuinfoPath);
    const std::string& processorType() const { return processorType_; }
    int processorCount() const { return processorCount_; }
    // Nominal frequency in MHz: the highest the system reports, 0 when it reports none.
    int processorFrequencyMHz() const { return processorFrequencyMHz_; }
    int systemMemoryMB() const { return systemMemoryMB_; }
    const std::string& graphicsDeviceName() const { return graphicsName_; }
    int graphicsMemoryMB() const { return graphicsMemoryMB_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    // The window reports its real values here.
    void setScreenSize(int width, int height);
    void setGraphics(std::string name, int memoryMB);

    // Seconds of no input before the screen dims, or kNeverSleep / kSystemSetting.
    int sleepTimeout() const { return sleepTimeout_; }
    void setSleepTimeout(int value);

    // Ends the run with exit code 0 at the end of this frame.
    void quit(World& world);

private:
    std::string processorType_;
    int processorCount_ = 1;
    int processorFrequencyMHz_ = 0;
    int systemMemoryMB_ = 0;
    std::string graphicsName_ = "none";
    int graphicsMemoryMB_ = 0;
    int screenWidth_ = 1280;
    int screenHeight_ = 720;
    int sleepTimeout_ = kSystemSetting;
};

}  // namespace quorvel
