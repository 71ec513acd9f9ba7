/*
 * Builds the assets folder's scenes and templates one at a time in a single scratch world, then
 * loads its models, gathering failures in one report. Each scene or template gets its own batch
 * and build, which finish() completes, checks and discards before the next begins. A file that
 * fails to load adds its error and the loop moves on, so one run reports problems from many files.
 */
#include "platform/scene/AssetCheck.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "platform/core/Assets.h"
#include "platform/core/World.h"
#include "platform/model/ModelAsset.h"
#include "platform/scene/AssetFile.h"
#include "platform/scene/SceneBuild.h"
#include "platform/scene/Template.h"
#include "platform/scene/SceneTable.h"

namespace quorvel {
namespace {

// Names of the files of an assets subfolder with one of `extensions`, sorted, each once.
std::vector<std::string> listNames(const std::string& folder, std::initializer_list<const char*> extensions = {".json"}) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    const fs::path dir = fs::path(Assets::get().root()) / folder;
    // With the error code passed in, a folder that is missing or can't be opened yields an empty
    // list instead of an exception.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        for (const char* ext : extensions)
            if (it->path().extension() == ext) names.push_back(it->path().stem().string());
    std::sort(names.begin(), names.end());
    // unique drops only adjacent repeats, so the sort has to come first. A model present as both
    // .glb and .gltf is listed, and counted, once.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void finish(World& world, ObjectBatch& batch, SceneBuild& build, CheckReport& report) {
    // The largest possible step limit, so that one call is enough for the whole build.
    build.step(std::numeric_limits<std::size_t>::max());
    report.errors.insert(report.errors.end(), build.errors().begin(), build.errors().end());
    // Range checks only make sense on data that built.
    if (build.errors().empty()) build.runChecks(report.errors);
    // Comes last because the checks above still need the built objects; the world is then reused
    // for the next file.
    world.discard(batch);
}

}  // namespace

CheckReport checkAssets() {
    registerTemplateAssets();
    CheckReport report;
    World world;
    sharedSceneFiles(&report.errors);
    const std::vector<std::string> scenes = listNames("scenes");
    // Checking a folder that holds no scene (a typo in --assets) would pass for a clean check.
    if (scenes.empty()) report.errors.push_back(Assets::get().root() + ": no scene files (scenes/*.json) to check");
    for (const std::string& name : scenes) {
        // Counted before reading, so the total includes scenes that fail to load.
        ++report.scenes;
        const std::string file = "scenes/" + name + ".json";
        std::string error;
        auto doc = readAssetDocument(file, error);
        if (!doc) {
            report.errors.push_back(error);
            continue;
        }
        ObjectBatch batch;
        SceneBuild build(world, batch);
        build.addScene(std::move(doc), file);
        finish(world, batch, build, report);
    }
    for (const std::string& name : listNames("templates")) {
        ++report.templates;
        std::string error;
        auto tmpl = loadTemplate(name, error);
        if (!tmpl) {
            report.errors.push_back(error);
            continue;
        }
        ObjectBatch batch;
        SceneBuild build(world, batch);
        build.addTemplate(tmpl, nullptr);
        finish(world, batch, build, report);
    }
    registerModelAssets();
    for (const std::string& name : listNames("models", {".glb", ".gltf"})) {
        ++report.models;
        std::string error;
        if (!Assets::get().load(ModelAsset::kAssetKind, name, error)) report.errors.push_back(error);
    }
    return report;
}

}  // namespace quorvel
