/*
 * Holds the steps around a run: choosing the assets folder, checking assets, preparing the world,
 * feeding it scripted input, loading the first scene and printing the final state. The assets
 * folder has to be chosen before the steps that read assets. Folder and input failures come back
 * as text in `error` for the caller to print.
 */
#include "app/Startup.h"

#include <filesystem>
#include <iostream>

#include "platform/core/Assets.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/AssetCheck.h"
#include "platform/scene/AssetFile.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/StateDump.h"
#include "platform/scene/Template.h"
#include "platform/services/Services.h"

namespace quorvel {

bool useAssetsFolder(const Options& options, std::string& error) {
    const std::string dir = options.assetsDir.empty() ? std::string(QUORVEL_ASSETS_DIR) : options.assetsDir;
    std::error_code ec;
    // The error_code overload does not throw, so a path that cannot be examined gets the same
    // message as a missing one.
    if (!std::filesystem::is_directory(dir, ec)) {
        error = "error: assets folder '" + dir + "' does not exist";
        return false;
    }
    // An absolute root keeps working if the current directory changes. The cache is emptied and
    // the templates are registered only once the new root is in place.
    Assets::get().setRoot(std::filesystem::absolute(dir).string());
    Assets::get().clearCache();
    registerTemplateAssets();
    return true;
}

int runAssetCheck() {
    const CheckReport report = checkAssets();
    for (const auto& e : report.errors) logError(e);
    std::cout << "check: " << report.scenes << " scenes, " << report.templates << " templates, " << report.models
              << " models, "
              << report.errors.size() << (report.errors.size() == 1 ? " error" : " errors") << "\n";
    return report.errors.empty() ? 0 : 1;
}

std::shared_ptr<ScriptedInput> attachScriptedInput(const Options& options, World& world, std::string& error) {
    auto doc = readJsonFile(options.inputFile, options.inputFile, error);
    if (!doc) {
        // The reader's own text is already in `error`; the option name is put in front of it.
        error = "error: --input " + error;
        return nullptr;
    }
    std::string why;
    auto script = ScriptedInput::fromJson(*doc, why);
    if (!script) {
        error = "error: --input " + options.inputFile + ": " + why;
        return nullptr;
    }
    ScriptedInput::attach(script, Input::of(world));
    return script;
}

void prepareWorld(World& world, PrefStoreBase& prefs) {
    // The store goes in before any system is asked for. The two calls below drop their results, as
    // they are made only to bring the systems up in that order.
    world.setPrefs(&prefs);
    Input::of(world);
    Services::of(world);
}

namespace {
constexpr const char* kFirstScene = "Splash";
}

bool startFirstScene(const Options& options, World& world) {
    SceneManager& scenes = SceneManager::of(world);
    // A named scene must load, but a missing default scene is no failure: the run then starts with
    // no scene loaded here.
    if (!options.scene.empty()) return scenes.loadNow(options.scene);
    if (SceneManager::exists(kFirstScene)) return scenes.loadNow(kFirstScene);
    return true;
}

void quitOnBackAtLaunch(World& world) {
    // An earlier quit request is left as it is, so Escape in the same frame does not issue a
    // second one.
    if (world.quitRequested() || !Input::of(world).keyDown("Escape")) return;
    if (SceneManager::of(world).activeScene() == kFirstScene) Device::of(world).quit(world);
}

void printState(World& world) { std::cout << dumpState(world).dump(2) << "\n"; }

}  // namespace quorvel
