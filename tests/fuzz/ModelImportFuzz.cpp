// libFuzzer target: any bytes as a model file (.glb or .gltf text). The import
// must end with a model or one error line, never crash, hang or trip a
// sanitizer. Seeds: assets/models/*.glb.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/model/GltfImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    static const bool ready = [] {
        Log::get().setStderr(false);
        Assets::get().setRoot(QUORVEL_ASSETS_DIR);
        return true;
    }();
    (void)ready;
    const std::vector<unsigned char> bytes(data, data + size);
    ModelAsset model;
    std::string error;
    if (!importGltf("models/Fuzz.glb", bytes, model, error) && error.empty()) __builtin_trap();
    return 0;
}
