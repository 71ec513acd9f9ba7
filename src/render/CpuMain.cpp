#include "render/CpuMain.h"

#include "platform/core/Device.h"
#include "platform/core/Log.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(CpuMain)

void CpuMain::describe(TypeBuilder<CpuMain>&) {}

void CpuMain::onStart() {
    const Device& d = Device::of(world());
    logInfo(d.processorCount());
    logInfo(d.processorFrequencyMHz());
    // Names come from the system and the driver: outside text, one bounded line each.
    logInfo(outsideText(d.processorType()));
    logInfo(d.graphicsMemoryMB());
    logInfo(outsideText(d.graphicsDeviceName()));
}

}  // namespace quorvel
