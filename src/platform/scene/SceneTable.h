#pragma once
// Scene names to scene files. A scene is normally assets/scenes/<Name>.json;
// assets/config/scenes.json may let several names share one file
// ({"sharedFiles": {"GamePlay": "GamePlaySurvival"}}), so scenes that the game
// loads under different names are not kept as byte-for-byte copies. The scene
// keeps the name it was loaded by.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// "scenes/<File>.json" for a scene name (the name itself when the table has no entry).
std::string sceneFileOf(std::string_view name);

// The table's entries (name → file name); errors (unreadable table, an entry
// whose file does not exist) are appended to `errors` when given.
std::map<std::string, std::string> sharedSceneFiles(std::vector<std::string>* errors = nullptr);

}  // namespace quorvel
