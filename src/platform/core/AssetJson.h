#pragma once
// Reads one JSON asset file inside the assets folder ("anim/Hero.json").
#include <fstream>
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

}  // namespace quorvel
