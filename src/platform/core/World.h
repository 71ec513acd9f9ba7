#pragma once
// World: owns the scene objects and runs the frame. Engine subsystems
// (input, physics, animation, rendering, scene loading) plug in as WorldSystems.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameSteps.h"
#include "platform/core/Scheduler.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace quorvel {

class PrefStoreBase;
class World;

// A subsystem's slots in the frame (see docs/frame.md). Systems run in the
// order they were added within each slot.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void input(World&) {}                     // step 1
    virtual void physicsStep(World&, double) {}       // step 3, after onPhysicsStep hooks
    virtual void animate(World&, float) {}            // step 7
    virtual void render(World&) {}                    // step 9, before end-of-frame routines
    virtual void endFrame(World&) {}                  // step 10, after deferred destruction
    virtual void objectDestroyed(World&, SceneObject&) {}  // an object is about to be freed
};

// Objects built by a batch stay invisible (no hooks, no lookups) until commit,
// which runs onCreate/onEnable of every component of every active object in
// creation order. Scene loads and template copies fill fields in between.
struct ObjectBatch {
    std::vector<Ref<SceneObject>> objects;
    bool open = true;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Objects.
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr, ObjectBatch* batch = nullptr);
    void commit(ObjectBatch& batch);
    void discard(ObjectBatch& batch);
    // Takes effect at step 10 of this frame, or after `delaySeconds` of game time.
    void destroy(SceneObject* object, double delaySeconds = 0);
    void destroy(Component* component);
    // Destroys every object that does not survive scene loads, at once.
    void unloadScene();
    // Destroys everything at once (end of the run).
    void clear();
    // Components enabled since the last frame, waiting for their onStart.
    std::size_t pendingStartCount() const { return pendingStarts_.size(); }

    // Lookups (active objects only unless said otherwise).
    SceneObject* find(std::string_view nameOrPath) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    std::vector<SceneObject*> roots() const;
    const std::vector<std::unique_ptr<SceneObject>>& allObjects() const { return objects_; }
    template <class T>
    T* findComponent(bool includeInactive = false) const {
        for (const auto& o : objects_)
            if (o && !o->staged_ && !o->destroyRequested_ && (includeInactive || o->activeInHierarchy()))
                if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : objects_)
            if (o && !o->staged_ && !o->destroyRequested_ && (includeInactive || o->activeInHierarchy()))
                for (const auto& c : o->components())  // no list per object: this runs every frame
                    if (auto* t = componentAs<T>(c.get())) out.push_back(t);
        return out;
    }

    // The frame. `realDelta` is the measured (or fixed headless) frame time.
    void frame(double realDelta);
    const Time& time() const { return time_; }
    void setTimeScale(float scale);
    Scheduler& scheduler() { return scheduler_; }

    // Systems.
    template <class T>
    T& system() {
        for (auto& s : systems_)
            if (s.type == std::type_index(typeid(T))) return static_cast<T&>(*s.system);
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        systems_.push_back({std::type_index(typeid(T)), std::move(owned)});
        return ref;
    }
    template <class T>
    T* findSystem() const {
        for (auto& s : systems_)
            if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.system.get());
        return nullptr;
    }
    template <class T>
    T& addSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        systems_.push_back({std::type_index(typeid(T)), std::move(system)});
        return ref;
    }

    // The scene loader calls this just before it activates a scene's objects, with the
    // scene's file on disk; systems that keep per-scene data (the navigation mesh) read it.
    void announceSceneActivation(std::string sceneFile) {
        sceneFile_ = std::move(sceneFile);
        ++sceneActivations_;
    }
    const std::string& sceneFile() const { return sceneFile_; }
    std::uint64_t sceneActivations() const { return sceneActivations_; }

    // Preference store used by the game (may be null in tests that need none).
    void setPrefs(PrefStoreBase* prefs) { prefs_ = prefs; }
    PrefStoreBase* prefs() const { return prefs_; }

    // Ends the run after this frame.
    void requestQuit(int exitCode = 0);
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }

    // Engine-side: the world being stepped (for code that has no component at hand).
    static World* current();

    // Wall time of each step of the last frame, measured while on (off by default).
    void setStepTiming(bool on) { stepTiming_ = on; }
    const FrameStepTimes& stepTimes() const { return stepTimes_; }

private:
    friend class SceneObject;
    friend class Component;

    void awaken(SceneObject& object);           // onCreate/onEnable down the active subtree
    void sleep(SceneObject& object);            // onDisable down the subtree, stops routines
    void activateComponent(Component& c);
    void deactivateComponent(Component& c, bool stopRoutines);
    void registerComponent(Component& c);
    void runStarts();
    void runDestruction();
    void destroyNow(SceneObject& object);
    void destroyComponentNow(Component& c);
    void finishComponent(Component& c);
    void compact();
    void unlist(Component& c);
    static void compactList(std::vector<Component*>& list, std::uint32_t Component::*slot);

    struct SystemEntry {
        std::type_index type;
        std::unique_ptr<WorldSystem> system;
    };
    struct TimedDestroy {
        Ref<SceneObject> object;
        double due;
    };

    Time time_;
    double physicsAccumulator_ = 0;
    Scheduler scheduler_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    // Per-hook lists in creation order; holes are compacted at step 10.
    std::vector<Component*> frameList_, physicsList_, afterList_;
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<Ref<SceneObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<SystemEntry> systems_;
    bool needsCompact_ = false;
    PrefStoreBase* prefs_ = nullptr;
    std::string sceneFile_;
    std::uint64_t sceneActivations_ = 0;
    bool stepTiming_ = false;
    FrameStepTimes stepTimes_;
    bool quitRequested_ = false;
    int exitCode_ = 0;
    World* previous_ = nullptr;
};

}  // namespace quorvel
