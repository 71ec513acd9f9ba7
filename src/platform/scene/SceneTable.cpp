/*
 * Maps a scene name to its file by way of an optional table of shared files. sharedSceneFiles
 * reads and checks that table, dropping bad entries one at a time, and sceneFileOf looks a name up
 * in it, falling back to the name itself. The map is built anew on each call and not kept here.
 */
#include "platform/scene/SceneTable.h"

#include <filesystem>

#include "platform/scene/AssetFile.h"

namespace quorvel {
namespace {

constexpr std::string_view kTableFile = "config/scenes.json";

}  // namespace

std::map<std::string, std::string> sharedSceneFiles(std::vector<std::string>* errors) {
    std::map<std::string, std::string> table;
    std::string error;
    if (locateAssetFile(kTableFile, error).empty()) return table;  // no table: one file per scene
    const std::optional<Json> doc = readAssetJson(kTableFile, error);
    if (!doc) {
        if (errors) errors->push_back(error);
        return table;
    }
    const Json* shared = doc->is_object() && doc->contains("sharedFiles") ? &(*doc)["sharedFiles"] : nullptr;
    if (!shared || !shared->is_object()) {
        if (errors) errors->push_back(std::string(kTableFile) + ": sharedFiles: expected an object of scene names");
        return table;
    }
    for (const auto& [name, file] : shared->items()) {
        // Refusing slashes, backslashes and dots keeps the result a single file name directly
        // under scenes/: "GamePlaySurvival" passes, "sub/Level" and "Level.json" do not.
        const bool plain = file.is_string() && !file.get<std::string>().empty() &&
                           file.get<std::string>().find_first_of("/\\.") == std::string::npos;
        if (!plain) {
            if (errors) errors->push_back(std::string(kTableFile) + ": sharedFiles/" + name + ": expected a scene file name");
            continue;
        }
        std::string missing;
        // The file is looked for only when the caller collects errors. Without a vector, an entry
        // whose file is missing stays in the table and sceneFileOf returns its path.
        if (errors && locateAssetFile("scenes/" + file.get<std::string>() + ".json", missing).empty()) {
            errors->push_back(std::string(kTableFile) + ": sharedFiles/" + name + ": " + missing);
            continue;
        }
        table.emplace(name, file.get<std::string>());
    }
    return table;
}

// The lookup is done once and not followed further: with A mapped to B and B to C, A gives
// scenes/B.json.
std::string sceneFileOf(std::string_view name) {
    const auto table = sharedSceneFiles();
    const auto it = table.find(std::string(name));
    return "scenes/" + (it == table.end() ? std::string(name) : it->second) + ".json";
}

}  // namespace quorvel
