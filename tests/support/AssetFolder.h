#pragma once
// A temporary assets folder for one test: set as the assets root (with an empty
// cache) while it lives, with a helper to write files into it.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Assets.h"
#include "support/TestWorld.h"

namespace quorvel::test {

class AssetFolder {
public:
    AssetFolder() {
        Assets::get().setRoot(dir_.path().string());
        Assets::get().clearCache();
    }
    ~AssetFolder() {
        Assets::get().clearCache();
        Assets::get().setRoot("");
    }
    AssetFolder(const AssetFolder&) = delete;
    AssetFolder& operator=(const AssetFolder&) = delete;
    // Writes `text` to `relative`, making its folders.
    void write(const std::string& relative, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(file(relative)).parent_path());
        std::ofstream(file(relative)) << text;
    }
    std::string file(const std::string& relative) const { return dir_.file(relative); }
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
};

}  // namespace quorvel::test
