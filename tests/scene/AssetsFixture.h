/*
 * Gives a test its own assets folder by pointing the global Assets object at a temporary directory
 * for the fixture's lifetime and restoring the former root afterwards. Each write drops the asset
 * cache, so the next load sees the new text.
 */
#pragma once
// A throwaway assets folder: write scene and template files, then load them.
#include <fstream>
#include <string>

#include "platform/core/Assets.h"
#include "platform/scene/Template.h"
#include "support/TestWorld.h"

namespace quorvel::test {

class AssetsFixture {
public:
    // The former root is read in the initializer list, before the body replaces it.
    AssetsFixture() : oldRoot_(Assets::get().root()) {
        std::filesystem::create_directories(dir_.path() / "assets" / "scenes");
        std::filesystem::create_directories(dir_.path() / "assets" / "templates");
        Assets::get().setRoot((dir_.path() / "assets").string());
        Assets::get().clearCache();
        registerTemplateAssets();
    }
    // Runs before dir_ is destroyed, so the root no longer points into the folder by then.
    // Clearing the cache keeps this test's assets from reaching the next one.
    ~AssetsFixture() {
        Assets::get().setRoot(oldRoot_);
        Assets::get().clearCache();
    }
    // A copy would reset the global root at its own end, while the original is still in use.
    AssetsFixture(const AssetsFixture&) = delete;
    AssetsFixture& operator=(const AssetsFixture&) = delete;

    // Writes assets/<relative>.
    void write(const std::string& relative, const std::string& text) {
        const auto path = dir_.path() / "assets" / relative;
        std::filesystem::create_directories(path.parent_path());
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the cache is cleared. Binary mode keeps line ends as given.
        std::ofstream(path, std::ios::binary) << text;
        Assets::get().clearCache();
    }
    void scene(const std::string& name, const std::string& text) { write("scenes/" + name + ".json", text); }
    void templ(const std::string& name, const std::string& text) { write("templates/" + name + ".json", text); }
    std::filesystem::path root() const { return dir_.path() / "assets"; }
    std::filesystem::path outside() const { return dir_.path(); }

private:
    TempDir dir_;
    std::string oldRoot_;
};

}  // namespace quorvel::test
