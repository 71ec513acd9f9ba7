#pragma once
// Loads scenes by name from assets/scenes/<Name>.json, at once or across frames.
// A scene with errors never replaces the current one: every error is logged,
// the load reports failure and the game goes on.
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"
#include "platform/scene/SceneBuild.h"
#include "platform/gfx/SceneSettings.h"

namespace quorvel {

// An asynchronous load as the game sees it. Progress runs 0..0.9 while the file
// is read and the objects are built, stays at 0.9 until activation, then is 1.
// It never goes down.
class SceneLoad {
public:
    const std::string& scene() const { return scene_; }
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    // While false, a ready load waits at 0.9 (a loading screen can hold it).
    bool allowActivation = true;

private:
    friend class SceneManager;
    void advance(float p) { progress_ = std::max(progress_, std::min(p, 0.9f)); }
    std::string scene_;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
};

class SceneManager final : public WorldSystem {
public:
    static SceneManager& of(World& world) {
        SceneManager& m = world.system<SceneManager>();
        m.world_ = &world;
        return m;
    }
    ~SceneManager() override;

    // Whether the scene's file exists (inside the assets folder; see SceneTable.h).
    static bool exists(std::string_view name);

    // Builds the scene; only when it has no errors, destroys every object that does
    // not survive scene loads and activates the new objects (onCreate/onEnable of
    // all before any onStart). Called while a frame runs (from a hook), it would
    // destroy its caller, so it becomes load(name) with a warning and returns true.
    bool loadNow(std::string_view name);
    // Loads at step 10 of the current frame (safe from any hook).
    void load(std::string name);
    // Reads and parses on a worker thread, builds `sliceSize` units per frame at
    // step 10, and activates at step 10 of the frame after it is ready.
    // A load started while another is in flight replaces it.
    std::shared_ptr<SceneLoad> loadAsync(std::string name);

    const std::string& activeScene() const { return active_; }
    // Errors of the last failed load, one line each ("<file>: <path>: <what>").
    const std::vector<std::string>& lastErrors() const { return lastErrors_; }

    // Work units (objects, component field sets) built per frame by an async load.
    void setSliceSize(std::size_t units) { sliceSize_ = units ? units : 1; }
    // On (the default, for headless runs and tests): the first step of an asynchronous
    // load waits for the worker's parse, so a run is the same frame for frame whatever
    // the machine's speed. Off (the window): frames go on while the worker parses.
    void setWaitForParse(bool wait) { waitForParse_ = wait; }

    void input(World& world) override;
    void endFrame(World& world) override;

private:
    struct Parsed {
        std::shared_ptr<const Json> doc;
        std::string error;
    };
    struct Async {
        std::shared_ptr<SceneLoad> handle;
        std::string file;
        std::future<Parsed> parsing;
        std::unique_ptr<ObjectBatch> batch;
        std::unique_ptr<SceneBuild> build;
        bool ready = false;
    };

    void fail(World& world, const std::string& name, std::vector<std::string> errors);
    void activate(World& world, ObjectBatch& batch, const SceneBuild& build, const std::string& name);
    void cancelAsync(World& world);
    void stepAsync(World& world);

    World* world_ = nullptr;
    std::string active_;
    std::vector<std::string> lastErrors_;
    std::optional<std::string> queued_;
    std::unique_ptr<Async> async_;
    std::size_t sliceSize_ = 2000;
    bool waitForParse_ = true;
    bool inFrame_ = false;  // between step 1 and this system's step 10
};

}  // namespace quorvel
