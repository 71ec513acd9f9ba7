/*
 * Reads the host's processor and memory once, at construction, and keeps the screen, graphics and
 * sleep values that are set later. Host values that cannot be read end as "unknown", 0 or, for the
 * processor count, 1. The screen size and sleep setters refuse a bad value with an error line and
 * keep the old one.
 */
#include "platform/core/Device.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/Trace.h"

namespace quorvel {

namespace {
std::string cpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
        }
    return "unknown";
}
}  // namespace

int Device::readProcessorMHz(const std::string& cpufreqMaxPath, const std::string& cpuinfoPath) {
    {
        std::ifstream in(cpufreqMaxPath);
        long long khz = 0;
        // 3600000 kHz gives 3600. A missing, zero or implausibly large number falls through to
        // cpuinfo; the bound also keeps the result within an int.
        if (in >> khz && khz > 0 && khz < 100'000'000) return static_cast<int>(khz / 1000);
    }
    std::ifstream in(cpuinfoPath);
    std::string line;
    double best = 0;
    while (std::getline(in, line)) {
        if (line.rfind("cpu MHz", 0) != 0) continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        char* end = nullptr;
        const double mhz = std::strtod(line.c_str() + colon + 1, &end);
        // An unmoved end means no number was found. The highest entry wins, since the listed
        // processors may show different speeds.
        if (end != line.c_str() + colon + 1 && mhz > best && mhz < 100'000) best = mhz;
    }
    return static_cast<int>(std::lround(best));
}

Device::Device() : processorType_(cpuModel()) {
    processorFrequencyMHz_ =
        readProcessorMHz("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "/proc/cpuinfo");
    // hardware_concurrency may return 0 when the count is unknown.
    processorCount_ = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 on failure, which leaves the memory at 0. For example, 4194304 pages of
    // 4096 bytes make 16384 MB.
    if (pages > 0 && pageSize > 0)
        systemMemoryMB_ = static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

void Device::setScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        logError("Device.setScreenSize: invalid size ", width, "x", height);
        return;
    }
    screenWidth_ = width;
    screenHeight_ = height;
}

void Device::setGraphics(std::string name, int memoryMB) {
    graphicsName_ = std::move(name);
    graphicsMemoryMB_ = memoryMB;
}

void Device::setSleepTimeout(int value) {
    // Of the negative numbers only the two named settings pass; 0 is accepted.
    if (value < 0 && value != kNeverSleep && value != kSystemSetting) {
        logError("Device.setSleepTimeout: invalid value ", value);
        return;
    }
    sleepTimeout_ = value;
}

void Device::quit(World& world) {
    Trace::get().write("quit", "exit 0");
    world.requestQuit(0);
}

}  // namespace quorvel
