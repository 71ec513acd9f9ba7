// libFuzzer target: any bytes as a scripted-input file (--input). The reader must
// accept or name the bad event; an accepted timeline is played for a few seconds
// of frames. Never a crash, hang or sanitizer report.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/AssetFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    static const bool ready = [] {
        Log::get().setStderr(false);
        return true;
    }();
    (void)ready;
    std::string error;
    auto doc = parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size), "input.json", error);
    if (!doc) return 0;
    auto script = ScriptedInput::fromJson(*doc, error);
    if (!script) return 0;
    World world;
    Input& input = Input::of(world);
    std::size_t settings = 0;
    script->services = [&settings](const Json& s) { settings += s.size(); };
    ScriptedInput::attach(script, input);
    for (int frame = 0; frame < 120 && script->remaining() > 0; ++frame) world.frame(0.02);
    return 0;
}
