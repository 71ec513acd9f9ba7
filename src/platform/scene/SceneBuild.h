#pragma once
// Builds scene objects from scene-file JSON into an uncommitted ObjectBatch:
// first every object with its components (so every "#id" exists), then every
// component field. The work is done in slices so a scene can be built across
// frames. Problems are collected as "<file>: <object path>: <what>" lines;
// the caller commits the batch only when there are none.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/FieldCodec.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"
#include "platform/gfx/SceneSettings.h"
#include "platform/scene/IdMap.h"

namespace quorvel {

struct Template;
struct FieldInfo;

struct BuildLimits {
    std::size_t maxObjects = 200000;   // per build, template copies included
    std::size_t maxComponents = 1000000;  // per build
    int maxDepth = 128;                // object nesting
    int maxTemplateNesting = 16;       // templates inside templates
    std::size_t maxErrors = 1000;      // then the build stops
};

class SceneBuild {
public:
    SceneBuild(World& world, ObjectBatch& batch, BuildLimits limits = {});
    ~SceneBuild();
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;

    // Queues a scene document ({"settings": ..., "objects": [...]}); `file` labels errors.
    void addScene(std::shared_ptr<const Json> doc, const std::string& file);
    // Queues one copy of a template; its root goes under `parent` (may be null).
    void addTemplate(std::shared_ptr<const Template> tmpl, SceneObject* parent);

    // Does up to `budget` units of work (an object or a component's fields each);
    // true once everything queued is built.
    bool step(std::size_t budget);
    bool finished() const;
    // Share of the known work done, 0..1 (may shrink when a template adds work).
    float fraction() const;

    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<Ref<SceneObject>>& roots() const { return roots_; }
    // The scene file's "settings" object (empty when it has none).
    const Json& settings() const { return settings_; }
    std::size_t objectCount() const { return objects_.size(); }

    // Runs the data checks every built component's type registers; adds to `errors`.
    void runChecks(std::vector<std::string>& errors) const;

private:
    class Context;
    struct Scope {
        std::string file;
        IdMap ids;
    };
    struct Pending {
        const Json* entry;
        Ref<SceneObject> parent;
        bool underParent;
        int parentInfo;  // index in objects_, or -1
        std::size_t scope;
        int depth;
        std::vector<std::string> chain;  // templates this entry sits in
    };
    struct ObjectInfo {
        Ref<SceneObject> object;
        int parentInfo;
        std::size_t scope;
    };
    // Repeated sibling names are counted once per object, in creation order (which is
    // sibling order), the first time a path is asked for: paths stay linear in objects.
    struct SiblingKey {
        int parentInfo;
        std::string name;
        bool operator==(const SiblingKey&) const = default;
    };
    struct SiblingKeyHash {
        std::size_t operator()(const SiblingKey& k) const {
            return std::hash<std::string>()(k.name) ^ (static_cast<std::size_t>(k.parentInfo) * 0x9E3779B97F4A7C15ull);
        }
    };
    void countOrdinals() const;
    struct Fill {
        Ref<Component> component;
        const Json* entry;
        std::size_t objectInfo;
        std::size_t scope;  // a template's components resolve inside its copy
    };
    // A component's fields as the first pass found them, in the entry's key order: the
    // second pass reads the values without walking the entry or looking up names again.
    struct FieldValue {
        const FieldInfo* field;
        const Json* value;
        const std::string* key;
        std::uint32_t idHash;  // of the id a "#id..." string names, else 0
    };
    struct FieldFill {
        Fill fill;
        std::size_t first, count;  // in fieldValues_
        const void* component;     // where the component lies, to prefetch; never dereferenced
    };

    void buildOne(Pending p);
    void applyEntry(const Json& entry, SceneObject& o, std::size_t info, std::size_t scope, const Pending& p,
                    const std::vector<std::string>& chain);
    void addModel(const Json& v, SceneObject& o, std::size_t scope, const std::function<std::string()>& path);
    void addComponentEntry(const Json& entry, SceneObject& o, std::size_t info, std::size_t scope, std::size_t index);
    void fillOne(const FieldFill& f);
    void prefetchFill(std::size_t index) const;
    void runLoadChecks(const Component& c, const Fill& f);
    void runSceneChecks();
    std::size_t newScope(std::string file);
    std::string pathOf(std::size_t info) const;
    void error(std::size_t scope, const std::string& path, const std::string& what);
    void stop();
    struct Estimate {
        std::size_t work = 0, objects = 0;
    };
    static Estimate estimateWork(const Json& entry);
    static void prefetchRoot(const Json& objects, std::size_t index);

    World& world_;
    ObjectBatch& batch_;
    BuildLimits limits_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<Pending> stack_;
    // An entry and the templates it is based on, outermost first.
    struct Layer {
        const Json* entry;
        std::size_t scope;
        std::vector<std::string> chain;
        const Json* name;  // its "name" value, or null
    };
    struct EntryKeys {
        const Json* name = nullptr;
        const Json* templ = nullptr;
    };
    static EntryKeys keysOf(const Json& entry);
    // Of the object being built; members so their storage is reused from object to object.
    std::vector<Pending> kids_;
    std::vector<Layer> layers_;
    // The keys of the component entry being added, walked once.
    std::vector<std::pair<const std::string*, const Json*>> entryKeys_;
    std::vector<ObjectInfo> objects_;
    mutable std::vector<int> ordinals_;  // per object: 1 for the first of its name among its siblings, 2, ...
    mutable std::unordered_map<SiblingKey, int, SiblingKeyHash> siblingNames_;
    std::vector<FieldFill> fills_;
    std::vector<FieldValue> fieldValues_;
    std::vector<Fill> components_;  // every component built, for the checks
    std::vector<std::size_t> withSceneChecks_;  // those whose type has scene checks, in components_
    std::size_t nextFill_ = 0;
    std::vector<std::shared_ptr<const void>> keep_;  // documents the pending entries point into
    std::vector<Ref<SceneObject>> roots_;
    std::vector<std::string> errors_;
    Json settings_ = Json::object();
    std::size_t workDone_ = 0, workTotal_ = 0;
    bool stopped_ = false;
    bool hasScene_ = false;      // a scene file was queued: its scene checks run at the end
    bool sceneChecked_ = false;
    std::vector<std::string> badModels_;  // reported once per build
};

}  // namespace quorvel
