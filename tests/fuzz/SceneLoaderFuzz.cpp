// libFuzzer target: any bytes as a scene file. The loader must report, never
// crash, hang or trip a sanitizer. Templates resolve against the real assets.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/AssetFile.h"
#include "platform/scene/SceneBuild.h"
#include "platform/scene/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    static const bool ready = [] {
        Log::get().setStderr(false);
        Assets::get().setRoot(QUORVEL_ASSETS_DIR);
        registerTemplateAssets();
        return true;
    }();
    (void)ready;
    std::string error;
    // Parsed as the loader parses scene files, into an arena of its own.
    auto doc = parseJsonDocument(std::string_view(reinterpret_cast<const char*>(data), size), "scenes/Fuzz.json", error);
    if (!doc) return 0;
    World world;
    ObjectBatch batch;
    {
        SceneBuild build(world, batch);
        build.addScene(std::move(doc), "scenes/Fuzz.json");
        // Small slices, as an asynchronous load takes them.
        for (int slices = 0; !build.step(64); ++slices) {
        }
        std::vector<std::string> checks;
        if (build.errors().empty()) build.runChecks(checks);
    }
    world.discard(batch);
    return 0;
}
