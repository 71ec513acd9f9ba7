#pragma once
// Helpers for asset kinds: reading a JSON asset file inside the assets folder,
// building an asset from one, and registering a kind's loader.
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Assets.h"

namespace quorvel {

// False with `error` set to one line (file and reason) on a missing, unreadable or malformed file.
inline bool readAssetJson(std::string_view relative, Json& out, std::string& error) {
    const std::string path = Assets::get().resolvePath(relative, error);
    if (path.empty()) return false;
    std::ifstream in(path);
    if (!in) {
        error = "assets/" + std::string(relative) + ": cannot be read";
        return false;
    }
    out = Json::parse(in, nullptr, false);
    if (out.is_discarded()) {
        error = "assets/" + std::string(relative) + ": malformed JSON";
        return false;
    }
    return true;
}

// Reads assets/<folder>/<name>.json into a new T (which has `name` and
// `bool fromJson(const Json&, std::string& why)`); null with `error` naming the file.
template <class T>
std::shared_ptr<T> loadJsonAsset(std::string_view folder, std::string_view name, std::string& error) {
    const std::string rel = std::string(folder) + "/" + std::string(name) + ".json";
    Json j;
    if (!readAssetJson(rel, j, error)) return nullptr;
    auto asset = std::make_shared<T>();
    asset->name = std::string(name);
    std::string why;
    if (!asset->fromJson(j, why)) {
        error = "assets/" + rel + ": " + why;
        return nullptr;
    }
    return asset;
}

// Registers T::load under T::kAssetKind; call from a static initialiser.
template <class T>
bool registerAssetKind() {
    Assets::get().registerKind(T::kAssetKind, [](std::string_view name, std::string& error) {
        return std::static_pointer_cast<const void>(T::load(name, error));
    });
    return true;
}

}  // namespace quorvel
