#pragma once
// Headless test world: build objects by code, step frames with a chosen dt,
// feed input, read the captured log, with a throwaway preference store.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/store/PrefStore.h"

namespace quorvel::test {

// A temporary folder removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Captures the log for its lifetime (and keeps it off stderr unless QUORVEL_TEST_LOG=1).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return Log::get().captured(); }
    // Lines that start with `prefix` ("error: " for the engine's guards).
    std::vector<std::string> linesStartingWith(const std::string& prefix) const;
    std::size_t count(const std::string& exactLine) const;
    bool contains(const std::string& substring) const;
    void clear() { Log::get().clearCaptured(); }
    std::string joined() const;
};

class TestWorld {
public:
    // An in-memory store unless a path is given.
    explicit TestWorld(std::string prefsPath = ":memory:");
    ~TestWorld();

    World& world() { return *world_; }
    PrefStore& prefs() { return *prefs_; }
    Input& input() { return Input::of(*world_); }
    LogCapture& log() { return log_; }

    SceneObject* create(std::string name, SceneObject* parent = nullptr) {
        return world_->createObject(std::move(name), parent);
    }
    template <class T>
    T* add(SceneObject* object) {
        return object->addComponent<T>();
    }
    // Steps `frames` frames of `dt` seconds each.
    void step(int frames = 1, double dt = 1.0 / 60.0);
    // Steps until game time has advanced by at least `seconds`.
    void run(double seconds, double dt = 1.0 / 60.0);

private:
    LogCapture log_;  // first, so construction lines are captured too
    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<World> world_;
};

}  // namespace quorvel::test
