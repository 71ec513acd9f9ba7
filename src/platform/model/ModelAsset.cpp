/*
 * Finds a model's file, reads it whole into memory and hands the bytes to importGltf, which fills
 * a ModelAsset. ModelAsset::load returns the finished asset as a shared pointer, or null with one
 * error line. A clip loads through its model: loadClip asks Assets for the model and returns a
 * pointer into it. Both loaders are registered with Assets by a static initializer at the end.
 */
#include "platform/model/ModelAsset.h"

#include <filesystem>
#include <fstream>

#include "platform/core/Assets.h"
#include "platform/model/GltfImport.h"

namespace quorvel {

// Linear scan; with duplicate names the first clip wins. The asset owns the result, so the pointer
// must not outlive it.
const Motion* ModelAsset::clip(std::string_view clipName) const {
    for (const auto& c : clips)
        if (c->name == clipName) return c.get();
    return nullptr;
}

// Climbs the parent links and prepends each name: a Hand under Arm under Body grows from "Hand" to
// "Arm/Hand" to "Body/Arm/Hand". A negative index gives an empty path.
std::string ModelAsset::pathOf(int node) const {
    std::string path;
    for (int n = node; n >= 0; n = nodes[static_cast<std::size_t>(n)].parent)
        path = path.empty() ? nodes[static_cast<std::size_t>(n)].name
                            : nodes[static_cast<std::size_t>(n)].name + "/" + path;
    return path;
}

namespace {

// The file of model `name`: .glb first, then .gltf; empty when neither exists or the name leaves assets/.
std::string modelFile(std::string_view name, std::string& relative, std::string& error) {
    for (const char* ext : {".glb", ".gltf"}) {
        relative = "models/" + std::string(name) + ext;
        const std::string path = Assets::get().resolvePath(relative, error);
        // A path that does not resolve ends the search at once, with the error resolvePath was
        // given.
        if (path.empty()) return {};
        if (std::filesystem::is_regular_file(path)) return path;
    }
    relative = "models/" + std::string(name) + ".glb";
    error = relative + ": no such model (.glb or .gltf)";
    return {};
}

// Splits at the last slash, so "props/Door/Open" means clip "Open" of model "props/Door", and a
// clip whose own name contains a slash cannot be reached this way.
std::shared_ptr<const void> loadClip(std::string_view name, std::string& error) {
    const auto slash = name.rfind('/');
    if (slash == std::string_view::npos)
        return error = "expected \"<model>/<clip>\", got \"" + std::string(name) + "\"", nullptr;
    std::string why;
    auto any = Assets::get().load(ModelAsset::kAssetKind, name.substr(0, slash), why);
    if (!any) return error = why, nullptr;
    auto model = std::static_pointer_cast<const ModelAsset>(any);
    const Motion* clip = model->clip(name.substr(slash + 1));
    if (!clip) return error = model->file + ": no clip named '" + std::string(name.substr(slash + 1)) + "'", nullptr;
    // Shares the model's lifetime.
    return std::shared_ptr<const void>(any, clip);
}

}  // namespace

bool ModelAsset::exists(std::string_view name) {
    std::string relative, error;
    return !modelFile(name, relative, error).empty();
}

std::shared_ptr<const ModelAsset> ModelAsset::load(std::string_view name, std::string& error) {
    std::string relative;
    const std::string path = modelFile(name, relative, error);
    if (path.empty()) return nullptr;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return error = relative + ": cannot be read", nullptr;
    // Checked before the buffer is allocated; 64 << 20 is the 67108864 bytes named in the message,
    // and a file of exactly that size still passes.
    if (size > (64u << 20))
        return error = relative + ": file is " + std::to_string(size) + " bytes, over the limit of 67108864", nullptr;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return error = relative + ": cannot be read", nullptr;
    auto model = std::make_shared<ModelAsset>();
    model->name = std::string(name);
    // On failure the partly filled model is dropped here, so callers get a complete asset or none.
    if (!importGltf(relative, bytes, *model, error)) return nullptr;
    return model;
}

void registerModelAssets() {
    Assets& assets = Assets::get();
    if (!assets.hasKind(ModelAsset::kAssetKind))
        assets.registerKind(ModelAsset::kAssetKind, [](std::string_view name, std::string& error) {
            return std::static_pointer_cast<const void>(ModelAsset::load(name, error));
        });
    if (!assets.hasKind("model-clip")) assets.registerKind("model-clip", loadClip);
}

namespace {
// Registers both kinds during static initialization, so Assets::get() has to work that early.
const bool registered = (registerModelAssets(), true);
}  // namespace

}  // namespace quorvel
