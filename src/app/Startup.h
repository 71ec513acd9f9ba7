#pragma once
// The steps main() takes before the first frame and after the last one, kept
// apart so each reads as one decision of the command line.
#include <functional>
#include <memory>
#include <string>

#include "app/Options.h"
#include "platform/core/FieldCodec.h"

namespace quorvel {

class World;
class PrefStoreBase;
class ScriptedInput;

// Every run's world: the store, then the systems whose frame slots come first
// (input, then the services' answers of the frame).
void prepareWorld(World& world, PrefStoreBase& prefs);

// --assets DIR, or the built-in folder. False (with `error`) when it is not a folder.
bool useAssetsFolder(const Options& options, std::string& error);

// --check: prints every error ("error: ..." on stderr) and a summary; returns the exit code.
int runAssetCheck();

// --input FILE: reads the timeline and feeds the world's input with it. Null with
// `error` when the file is missing or malformed.
std::shared_ptr<ScriptedInput> attachScriptedInput(const Options& options, World& world, std::string& error);

// Loads --scene, or "Splash" when it exists and no scene was named. False after
// the errors are logged.
bool startFirstScene(const Options& options, World& world);

// The first scene answers no back key, so there Escape (the phone's back key) ends
// the game, as it leaves an app from its launch screen. Both runners call it after
// every frame.
void quitOnBackAtLaunch(World& world);

// --dump-state: the world as JSON on standard output.
void printState(World& world);

}  // namespace quorvel
