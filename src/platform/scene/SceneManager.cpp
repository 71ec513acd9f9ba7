/*
 * Both kinds of load build a scene into an ObjectBatch beside the running one, and the current
 * scene is touched only in activate, once the build has no errors. loadNow does this in one call;
 * loadAsync starts a parse whose result stepAsync picks up, builds in slices and activates in a
 * later endFrame. input and endFrame bracket the frame through inFrame_, which decides whether
 * loadNow may run at once or must queue. Failed builds discard their batch and end in fail.
 */
#include "platform/scene/SceneManager.h"

#include <chrono>
#include <limits>

#include "platform/core/FreedMemory.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/scene/AssetFile.h"
#include "platform/scene/SceneTable.h"

namespace quorvel {
namespace {

std::string sceneFile(std::string_view name) { return sceneFileOf(name); }

}  // namespace

SceneManager::~SceneManager() = default;  // a pending parse is waited for by its future

bool SceneManager::exists(std::string_view name) {
    std::string error;
    return !name.empty() && !locateAssetFile(sceneFile(name), error).empty();
}

void SceneManager::fail(World&, const std::string& name, std::vector<std::string> errors) {
    for (const auto& e : errors) logError(e);
    logError("SceneManager.load: scene '", outsideText(name), "' has ", errors.size(), errors.size() == 1 ? " error" : " errors",
             "; not loaded, '", active_, "' stays");
    Trace::get().write("scene", "load-failed " + outsideText(name));
    lastErrors_ = std::move(errors);
}

// Callers must have checked that the build has no errors, because the old scene is unloaded first
// and there is no way back.
void SceneManager::activate(World& world, ObjectBatch& batch, const SceneBuild& build, const std::string& name) {
    world.unloadScene();
    SceneSettings& settings = SceneSettings::of(world);
    settings.reset();
    std::vector<std::string> ignored;  // already checked when the scene was built
    settings.fromJson(build.settings(), ignored);
    active_ = name;
    lastErrors_.clear();
    Trace::get().write("scene", "load " + name);
    std::string unused;
    world.announceSceneActivation(locateAssetFile(sceneFile(name), unused));
    world.commit(batch);
}

bool SceneManager::loadNow(std::string_view name) {
    if (!world_) return false;
    if (inFrame_) {
        logWarning("SceneManager.loadNow: '", name, "' requested during a frame; it loads at the end of the frame");
        load(std::string(name));
        return true;
    }
    World& world = *world_;
    // Happens before the new scene is read, so an asynchronous load in flight is dropped even if
    // this one then fails.
    cancelAsync(world);
    const std::string scene(name);
    const std::string file = sceneFile(name);
    std::string error;
    std::shared_ptr<const Json> doc;
    if (name.empty())
        error = "scene name is empty";
    else
        doc = readAssetDocument(file, error);
    if (!doc) {
        fail(world, scene, {error});
        return false;
    }
    {
        ObjectBatch batch;
        SceneBuild build(world, batch);
        build.addScene(std::move(doc), file);
        build.step(std::numeric_limits<std::size_t>::max());
        if (!build.errors().empty()) {
            world.discard(batch);
            fail(world, scene, build.errors());
            return false;
        }
        activate(world, batch, build, scene);
    }
    releaseFreedMemory();  // the old scene and the build's document are gone now
    return true;
}

// A second call before the end of the frame overwrites the first; only the last name is loaded.
void SceneManager::load(std::string name) { queued_ = std::move(name); }

std::shared_ptr<SceneLoad> SceneManager::loadAsync(std::string name) {
    auto handle = std::make_shared<SceneLoad>();
    handle->scene_ = name;
    if (!world_) {
        handle->failed_ = handle->done_ = true;
        return handle;
    }
    cancelAsync(*world_);
    auto a = std::make_unique<Async>();
    a->handle = handle;
    a->file = sceneFile(name);
    std::string error;
    const std::string path = name.empty() ? std::string() : locateAssetFile(a->file, error);
    if (path.empty()) {
        fail(*world_, name, {name.empty() ? "scene name is empty" : error});
        handle->failed_ = handle->done_ = true;
        return handle;
    }
    // Only the file read and the parse leave the main thread; the world is never touched there.
    a->parsing = std::async(std::launch::async, [path, label = a->file] {
        Parsed p;
        p.doc = readJsonDocument(path, label, p.error);
        return p;
    });
    async_ = std::move(a);
    return handle;
}

void SceneManager::cancelAsync(World& world) {
    if (!async_) return;
    if (async_->batch) world.discard(*async_->batch);
    async_->handle->failed_ = async_->handle->done_ = true;
    // Destroying a std::async future blocks until its task ends, so cancelling during a parse
    // waits for it.
    async_.reset();
}

void SceneManager::stepAsync(World& world) {
    Async& a = *async_;
    SceneLoad& h = *a.handle;
    if (a.ready) {
        if (!h.allowActivation) return;
        // Taken out of async_ first, so a loadAsync from a hook run by the activation cannot
        // cancel the batch being committed; `done` also keeps `h` alive.
        auto done = std::move(async_);
        activate(world, *done->batch, *done->build, h.scene_);
        // Set directly, since advance caps at 0.9.
        h.progress_ = 1;
        h.done_ = true;
        done.reset();
        releaseFreedMemory();
        return;
    }
    if (!a.build) {
        if (waitForParse_)
            a.parsing.wait();  // the frame the build starts on does not depend on the clock
        else if (a.parsing.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        Parsed parsed = a.parsing.get();
        if (!parsed.doc) {
            auto failed = std::move(async_);
            fail(world, h.scene_, {parsed.error});
            h.failed_ = h.done_ = true;
            return;
        }
        a.batch = std::make_unique<ObjectBatch>();
        a.build = std::make_unique<SceneBuild>(world, *a.batch);
        a.build->addScene(std::move(parsed.doc), a.file);
        h.advance(0.1f);
    }
    const bool finished = a.build->step(sliceSize_);
    // Half the work done gives 0.1 + 0.8 * 0.5 = 0.5. The 0.999 cap keeps this below 0.9 (at most
    // 0.8992) until the build has finished without errors.
    h.advance(0.1f + 0.8f * std::min(a.build->fraction(), 0.999f));
    if (!finished) return;
    if (!a.build->errors().empty()) {
        auto failed = std::move(async_);
        world.discard(*failed->batch);
        fail(world, h.scene_, failed->build->errors());
        h.failed_ = h.done_ = true;
        return;
    }
    a.ready = true;
    h.advance(0.9f);
}

void SceneManager::input(World& world) {
    world_ = &world;
    inFrame_ = true;
}

void SceneManager::endFrame(World& world) {
    world_ = &world;
    // Must be cleared before loadNow below, which would otherwise queue the name again instead of
    // loading it.
    inFrame_ = false;
    if (queued_) {
        const std::string name = std::move(*queued_);
        // Emptied before the load, so a name queued by a hook during activation survives for the
        // next endFrame.
        queued_.reset();
        loadNow(name);
    }
    if (async_) stepAsync(world);
}

}  // namespace quorvel
