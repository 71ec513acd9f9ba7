/*
 * Builds live objects from scene documents and templates in small steps. Entries wait on a stack;
 * each step pops one, creates its object, applies the entry over the templates it is based on and
 * queues its children. Component fields are only noted in that pass and read in a second one, when
 * the stack is empty, because a reference may name an object that is built later. Checks over the
 * whole scene come last. Pending entries, ids and field values point into the JSON, so keep_ must
 * hold each document until the build is done.
 */
#include "platform/scene/SceneBuild.h"

#include <algorithm>
#include <functional>
#include <type_traits>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/TypeInfo.h"
#include "platform/model/ModelBuild.h"
#include "platform/scene/Template.h"

namespace quorvel {

// Resolves references against one scope: a scene, or one template copy.
class SceneBuild::Context final : public FieldContext {
public:
    // Keeps a reference to the scope. Scopes are held by unique_ptr, so their addresses stay put
    // when scopes_ grows.
    explicit Context(const Scope& scope) : scope_(scope) {}

    SceneObject* resolveObject(std::string_view reference) override {
        if (reference.size() < 2 || reference[0] != '#') {
            error("expected an object reference \"#id\", got \"" + std::string(reference) + "\"");
            return nullptr;
        }
        // "#id/a/b": a node below the object with that id, such as a model's bone.
        const std::string_view body = reference.substr(1);
        // In "#hero/Arm/Hand" the id is "hero" and "Arm/Hand" goes to findChild. Without a slash,
        // find gives npos and substr takes the whole body as the id.
        const auto slash = body.find('/');
        SceneObject* o = scope_.ids.find(body.substr(0, slash));
        if (!o) {
            error("dangling reference \"" + std::string(reference) + "\": no object with that id");
            return nullptr;
        }
        if (slash == std::string_view::npos) return o;
        SceneObject* below = o->findChild(body.substr(slash + 1));
        if (!below) error("dangling reference \"" + std::string(reference) + "\": no such node below the object");
        return below;
    }

    // "#hero/Camera" asks for the Camera component of the object "hero", while "#hero" alone asks
    // for a component of the field's own type. Here the text after the first slash is a type name,
    // not a child path as in resolveObject, and that type must be the field's type or derive from
    // it.
    Component* resolveComponent(std::string_view reference, const TypeInfo& type) override {
        const auto slash = reference.find('/');
        const std::string_view objectRef = reference.substr(0, slash);
        const TypeInfo* wanted = &type;
        if (slash != std::string_view::npos) {
            const std::string_view typeName = reference.substr(slash + 1);
            wanted = TypeRegistry::get().find(typeName);
            if (!wanted) {
                error("unknown component type \"" + std::string(typeName) + "\" in \"" + std::string(reference) + "\"");
                return nullptr;
            }
            if (!wanted->isA(type)) {
                error("\"" + std::string(reference) + "\": " + wanted->name + " is not a " + type.name);
                return nullptr;
            }
        }
        SceneObject* o = resolveObject(objectRef);
        if (!o) return nullptr;
        Component* c = o->getComponent(*wanted);
        if (!c) error("dangling reference \"" + std::string(reference) + "\": the object has no " + wanted->name);
        return c;
    }

    std::shared_ptr<const void> resolveAsset(std::string_view kind, std::string_view name) override {
        std::string why;
        auto asset = Assets::get().load(kind, name, why);
        if (!asset) error("asset \"" + std::string(kind) + ":" + std::string(name) + "\": " + why);
        return asset;
    }

private:
    const Scope& scope_;
};

namespace {

template <class T>
bool readValue(const Json& j, T& out, std::string& why) {
    // A plain context without a scope: it serves values such as numbers, flags and vectors, which
    // hold no "#id" to look up. `why` is written only on failure.
    FieldContext ctx;
    if (FieldCodec<T>::read(out, j, ctx)) return true;
    why = ctx.lastError;
    return false;
}

}  // namespace

SceneBuild::SceneBuild(World& world, ObjectBatch& batch, BuildLimits limits)
    : world_(world), batch_(batch), limits_(limits) {
    registerTemplateAssets();
    registerModelAssets();
}

SceneBuild::~SceneBuild() = default;

// Each scope has its own id table, so two copies of one template can use the same ids. The result
// is an index into scopes_, which only grows, so it stays valid for the whole build.
std::size_t SceneBuild::newScope(std::string file) {
    scopes_.push_back(std::make_unique<Scope>());
    scopes_.back()->file = std::move(file);
    return scopes_.size() - 1;
}

void SceneBuild::error(std::size_t scope, const std::string& path, const std::string& what) {
    if (errors_.size() >= limits_.maxErrors) return;
    std::string line = scopes_[scope]->file + ": ";
    if (!path.empty()) line += path + ": ";
    errors_.push_back(line + what);
    // With a limit of 100, the 100th error is added and then the closing line, which leaves 101
    // lines. The size is then past the limit, so later calls return at the top.
    if (errors_.size() == limits_.maxErrors) {
        // Past this a broken file says nothing new, and each line costs a path walk.
        errors_.push_back(scopes_[scope]->file + ": more than " + std::to_string(limits_.maxErrors) +
                          " errors; build stopped");
        stop();
    }
}

void SceneBuild::stop() {
    stopped_ = true;
    stack_.clear();
    // fills_ is passed over by index and not cleared, because fillOne may be working on a
    // reference into it when its error leads here.
    nextFill_ = fills_.size();
}

// Work is one unit per entry plus one per listed component: a root with three components and two
// bare children gives 3 objects and 6 work. What a named template adds is not counted here;
// buildOne adds it when it loads the template.
SceneBuild::Estimate SceneBuild::estimateWork(const Json& entry) {
    // Iterative: scene data may nest deeply, the walk must not recurse on it. The list is
    // kept from call to call: a scene asks once per root object.
    thread_local std::vector<const Json*> todo;
    todo.clear();
    todo.push_back(&entry);
    Estimate n;
    while (!todo.empty()) {
        const Json* e = todo.back();
        todo.pop_back();
        ++n.work;
        ++n.objects;
        // An entry that is not an object still counts, since it will be popped and reported in a
        // step of its own.
        if (!e->is_object()) continue;
        // Keys come in name order and these two sort before most others: reading the entry's
        // first few nodes finds them, where a lookup of each starts again from the tree's root.
        static_assert(std::is_same_v<Json::object_comparator_t, std::less<>>, "object keys in name order");
        for (auto it = e->begin(); it != e->end(); ++it) {
            const std::string_view key = it.key();
            if (key == "components") {
                if (it->is_array()) n.work += it->size();
                break;  // "children" sorts before it
            }
            if (key == "children" && it->is_array())
                for (const auto& child : *it) todo.push_back(&child);
            if (key > "components") break;
        }
    }
    return n;
}

// The estimate walks every root once, each in its own part of the heap: the entry's map
// is fetched 16 roots ahead and its first node 8 ahead, so the walk rarely waits on memory.
void SceneBuild::prefetchRoot(const Json& objects, std::size_t index) {
    if (index + 16 < objects.size())
        if (const auto* map = objects[index + 16].get_ptr<const Json::object_t*>()) __builtin_prefetch(map);
    if (index + 8 < objects.size())
        if (const auto* map = objects[index + 8].get_ptr<const Json::object_t*>(); map && !map->empty()) {
            const auto* first = reinterpret_cast<const char*>(&*map->begin());
            __builtin_prefetch(first);
            __builtin_prefetch(first + 64);
        }
}

void SceneBuild::addScene(std::shared_ptr<const Json> doc, const std::string& file) {
    const std::size_t scope = newScope(file);
    if (!doc || !doc->is_object()) {
        error(scope, "", "expected a JSON object with \"objects\", got " + (doc ? jsonTypeName(*doc) : "nothing"));
        return;
    }
    // Must come before anything is queued: the stack, the field list and the id table (for ids
    // over 16 characters) all hold pointers into this document.
    keep_.push_back(doc);
    hasScene_ = true;
    for (auto it = doc->begin(); it != doc->end(); ++it)
        if (it.key() != "settings" && it.key() != "objects") error(scope, "", it.key() + ": unknown key");
    if (auto s = doc->find("settings"); s != doc->end()) {
        // Checked now against the settings type; applied when the scene activates.
        SceneSettings check;
        std::vector<std::string> bad;
        check.fromJson(*s, bad);
        for (auto& b : bad) errors_.push_back(file + ": " + b);
        settings_ = *s;
    }
    auto objects = doc->find("objects");
    if (objects == doc->end()) return;  // an empty scene
    if (!objects->is_array()) {
        error(scope, "", "objects: expected an array, got " + jsonTypeName(*objects));
        return;
    }
    Estimate scene;
    for (std::size_t i = 0; i < objects->size(); ++i) {
        prefetchRoot(*objects, i);
        const Estimate e = estimateWork((*objects)[i]);
        scene.work += e.work;
        scene.objects += e.objects;
    }
    stack_.reserve(stack_.size() + objects->size());
    // step takes from the back, so the roots go on in reverse and the first one in the file is
    // built first. The -1 marks an entry with no parent in objects_.
    for (auto it = objects->rbegin(); it != objects->rend(); ++it) stack_.push_back(Pending{&*it, {}, false, -1, scope, 0, {}});
    workTotal_ += scene.work;
    // Sized once from the estimate, never past what the limits let a build make.
    const std::size_t objectCount = std::min(scene.objects, limits_.maxObjects);
    scopes_[scope]->ids.reserve(objectCount);
    objects_.reserve(objects_.size() + objectCount);
    // Components, and the fields of each (two is a guess; the lists grow past it).
    const std::size_t components = std::min(scene.work - scene.objects, limits_.maxComponents);
    components_.reserve(components_.size() + components);
    fills_.reserve(fills_.size() + components);
    fieldValues_.reserve(fieldValues_.size() + 2 * components);
}

void SceneBuild::addTemplate(std::shared_ptr<const Template> tmpl, SceneObject* parent) {
    if (!tmpl) return;
    keep_.push_back(tmpl);
    const std::size_t scope = newScope(tmpl->file);
    // The chain starts with the template's own name, so a template that uses itself further down
    // is caught as a cycle. The flag records that a parent was asked for; if that parent dies
    // before the step runs, buildOne can tell the case from a root.
    stack_.push_back(Pending{&tmpl->root, Ref<SceneObject>(parent), parent != nullptr, -1, scope, 0, {tmpl->name}});
    const Estimate work = estimateWork(tmpl->root);
    workTotal_ += work.work;
    scopes_[scope]->ids.reserve(work.objects);
}

bool SceneBuild::finished() const {
    return stack_.empty() && nextFill_ >= fills_.size() && (sceneChecked_ || !hasScene_);
}

// The total is only an estimate, so the end is decided by finished(). A scene of one root and two
// components with fields counts 1 + 2 + 2 = 5 but takes 1 + 2 + 1 = 4 steps. In other cases the
// scene check is a step beyond the total, which the clamp absorbs.
float SceneBuild::fraction() const {
    if (finished()) return 1;
    if (workTotal_ == 0) return 0;
    return std::min(1.0f, static_cast<float>(workDone_) / static_cast<float>(workTotal_));
}

// One unit of budget pays for one entry, one component's fields or the whole round of scene
// checks, so the time a unit takes varies. The order of the branches matters: no field is read
// while an entry still waits, or a reference to that entry's object would be reported as dangling.
bool SceneBuild::step(std::size_t budget) {
    while (budget-- > 0) {
        if (!batch_.open) stop();  // the world dropped the batch
        if (!stack_.empty()) {
            // Moved out before the pop because buildOne pushes the children onto this same stack,
            // which may move its storage.
            Pending p = std::move(stack_.back());
            stack_.pop_back();
            buildOne(std::move(p));
        } else if (nextFill_ < fills_.size()) {
            prefetchFill(nextFill_ + 4);
            fillOne(fills_[nextFill_++]);
        } else if (hasScene_ && !sceneChecked_) {
            sceneChecked_ = true;
            runSceneChecks();
        } else {
            return true;
        }
        ++workDone_;
    }
    return finished();
}

// Catches up from the last counted object, so repeated calls count each object once. Siblings
// share a parent index and a name: the third "Crate" under one parent gets 3. An object that is
// gone gets 1, which keeps ordinals_ in step with objects_.
void SceneBuild::countOrdinals() const {
    for (std::size_t i = ordinals_.size(); i < objects_.size(); ++i) {
        const SceneObject* o = objects_[i].object.get();
        ordinals_.push_back(o ? ++siblingNames_[SiblingKey{objects_[i].parentInfo, o->name()}] : 1);
    }
}

std::string SceneBuild::pathOf(std::size_t info) const {
    countOrdinals();
    std::string path;
    // Climbs by parent index and puts each name in front: the second "Crate" in "Room" gives
    // "Crate[2]", then "Room/Crate[2]". A parent is recorded before its children, so the index
    // falls each turn and the loop ends at -1. If an ancestor is gone, the part found so far is
    // returned.
    for (int i = static_cast<int>(info); i >= 0; i = objects_[static_cast<std::size_t>(i)].parentInfo) {
        const SceneObject* o = objects_[static_cast<std::size_t>(i)].object.get();
        if (!o) return path;
        // Repeated sibling names are told apart as "[2]", "[3]", like SceneObject::path().
        const int ordinal = ordinals_[static_cast<std::size_t>(i)];
        std::string segment = o->name();
        if (ordinal > 1) segment += "[" + std::to_string(ordinal) + "]";
        path = path.empty() ? segment : segment + "/" + path;
    }
    return path;
}

// One walk over an entry's keys (in name order) finds both: a lookup of each would start
// again from the tree's root, comparing names on the way down.
SceneBuild::EntryKeys SceneBuild::keysOf(const Json& entry) {
    EntryKeys keys;
    if (!entry.is_object()) return keys;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string_view key = it.key();
        if (key == "name") {
            keys.name = &*it;
        } else if (key == "template") {
            keys.templ = &*it;
            break;  // "name" sorts before it
        }
    }
    return keys;
}

void SceneBuild::buildOne(Pending p) {
    const Json& e = *p.entry;
    // Paths are only spelled out for errors: counting same-named siblings costs.
    auto here = [&] { return p.parentInfo >= 0 ? pathOf(static_cast<std::size_t>(p.parentInfo)) + "/children" : "objects"; };
    if (!e.is_object()) {
        error(p.scope, here(), "expected an object entry, got " + jsonTypeName(e));
        return;
    }
    if (p.depth >= limits_.maxDepth) {
        error(p.scope, here(), "objects nested deeper than " + std::to_string(limits_.maxDepth) + " levels");
        return;
    }
    if (objects_.size() >= limits_.maxObjects) {
        error(p.scope, here(), "more than " + std::to_string(limits_.maxObjects) + " objects; build stopped");
        stop();
        return;
    }
    SceneObject* parent = p.parent.get();
    // Returning here drops the whole subtree, since the children of this entry are queued only
    // after its object exists.
    if (p.underParent && !parent) return;  // the parent went away during a sliced build

    // The entry, then the templates it is based on, outermost first.
    std::vector<Layer>& layers = layers_;
    layers.clear();
    std::string templateName;
    // Each turn adds the template named by the layer before it. An entry based on "Orc", whose
    // root is based on "Unit", gives the layers entry, Orc, Unit. A template layer is pushed
    // without a name, and the next turn fills it in from that template's keys.
    for (const Json* cur = &e;;) {
        const EntryKeys keys = keysOf(*cur);
        if (cur == &e)
            layers.push_back(Layer{&e, p.scope, p.chain, keys.name});
        else
            layers.back().name = keys.name;
        if (!keys.templ) break;
        const Json& t = *keys.templ;
        const Layer& outer = layers.back();
        if (!t.is_string()) {
            error(outer.scope, here(), "template: expected a template name, got " + jsonTypeName(t));
            return;
        }
        const std::string name = t.get<std::string>();
        // Each layer carries its own copy of the chain, so siblings can use the same template and
        // only nesting counts. A child written inside template "A" starts with the chain {A}; if
        // it names "A" again, the error reads "A -> A". Without this check such a template would
        // keep adding levels of itself.
        std::vector<std::string> chain = outer.chain;
        if (std::find(chain.begin(), chain.end(), name) != chain.end()) {
            std::string cycle;
            for (const auto& c : chain) cycle += c + " -> ";
            error(outer.scope, here(), "template cycle: " + cycle + name);
            return;
        }
        if (static_cast<int>(chain.size()) >= limits_.maxTemplateNesting) {
            error(outer.scope, here(), "templates nested deeper than " + std::to_string(limits_.maxTemplateNesting));
            return;
        }
        std::string why;
        auto tmpl = loadTemplate(name, why);
        if (!tmpl) {
            error(outer.scope, here(), "template: " + why);
            return;
        }
        // The layers and the children queued from them point into the template's JSON, so it must
        // outlive this call.
        keep_.push_back(tmpl);
        chain.push_back(name);
        const Estimate work = estimateWork(tmpl->root);
        workTotal_ += work.work;
        // A new scope for each use of the template: a "#id" written inside it finds objects of
        // this copy and not those of another.
        const std::size_t scope = newScope(tmpl->file);
        scopes_[scope]->ids.reserve(work.objects);
        layers.push_back(Layer{&tmpl->root, scope, std::move(chain), nullptr});
        templateName = name;
        cur = &tmpl->root;
    }

    std::string name = templateName.empty() ? "Object" : templateName;
    // Runs from the innermost template to the entry itself, so the outermost usable name wins. A
    // name that is not a string or fails the text limit is passed over here and reported by
    // applyEntry. With no name at all, the object takes the name of the innermost template, or
    // "Object".
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if (const Json* n = it->name;
            n && n->is_string() && textLimitError(n->get_ref<const std::string&>().size()).empty())
            name = n->get<std::string>();

    SceneObject* o = world_.createObject(name, parent, &batch_);
    if (!o) {
        error(p.scope, here(), "object \"" + name + "\" could not be created");
        return;
    }
    // Taken before the push, so it is the index of the new object; its children and components
    // refer to it by this number.
    const std::size_t info = objects_.size();
    objects_.push_back(ObjectInfo{Ref<SceneObject>(o), p.parentInfo, p.scope});
    if (p.parentInfo < 0) roots_.emplace_back(o);

    // Innermost template first, so the outer entries override and add to it.
    kids_.clear();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) applyEntry(*it->entry, *o, info, it->scope, p, it->chain);
    // kids_ holds the children in building order, innermost template first. Pushing them in
    // reverse lets step pop them in that order, and each child's own subtree is finished before
    // its next sibling starts.
    for (auto it = kids_.rbegin(); it != kids_.rend(); ++it) stack_.push_back(std::move(*it));
}

// Applies one layer to an object that may already carry values from inner templates. Keys arrive
// in name order, not in file order, so components are added before the id is registered and before
// a model is built. A bad value is reported and leaves the earlier value in place; the remaining
// keys still apply.
void SceneBuild::applyEntry(const Json& entry, SceneObject& o, std::size_t info, std::size_t scope,
                            const Pending& p, const std::vector<std::string>& chain) {
    Scope& sc = *scopes_[scope];
    auto path = [&] { return pathOf(info); };
    std::string why;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        // A view compares the length first: most names differ there, without a memcmp.
        const std::string_view key = it.key();
        const Json& v = it.value();
        if (key == "template") continue;  // handled by buildOne
        if (key == "name") {
            if (!v.is_string())
                error(scope, path(), "name: expected a string, got " + jsonTypeName(v));
            else if (why = textLimitError(v.get_ref<const std::string&>().size()); !why.empty())
                error(scope, path(), "name: " + why);
        } else if (key == "id") {
            if (!v.is_string() || v.get<std::string>().empty()) {
                error(scope, path(), "id: expected a non-empty string, got " +
                                         (v.is_string() ? std::string("an empty string") : jsonTypeName(v)));
                continue;
            }
            if (why = textLimitError(v.get_ref<const std::string&>().size()); !why.empty()) {
                error(scope, path(), "id: " + why);
                continue;
            }
            // The string is passed by reference into the document because a long id is stored as a
            // pointer to its text. A copy made by get<std::string>() would be gone after this
            // line.
            if (!sc.ids.insert(v.get_ref<const std::string&>(), o))
                error(scope, path(), "id: duplicate id \"" + v.get<std::string>() + "\"");
        } else if (key == "tag") {
            std::string tag;
            if (readValue(v, tag, why))
                o.setTag(tag);
            else
                error(scope, path(), "tag: " + why);
        } else if (key == "layer") {
            int layer = 0;
            if (!readValue(v, layer, why))
                error(scope, path(), "layer: " + why);
            else if (layer < 0 || layer > 31)
                error(scope, path(), "layer: " + std::to_string(layer) + " is outside 0..31");
            else
                o.setLayer(layer);
        } else if (key == "active") {
            bool on = true;
            if (readValue(v, on, why))
                o.setActive(on);
            else
                error(scope, path(), "active: " + why);
        } else if (key == "survivesSceneLoads") {
            bool on = false;
            if (!readValue(v, on, why))
                error(scope, path(), "survivesSceneLoads: " + why);
            else if (on && (p.parentInfo >= 0 || p.underParent))
                error(scope, path(), "survivesSceneLoads: only a root object can survive scene loads");
            else
                o.setSurvivesSceneLoads(on);
        } else if (key == "position" || key == "scale") {
            Vec3 vec;
            if (!readValue(v, vec, why))
                error(scope, path(), std::string(key) + ": " + why);
            else if (key == "position")
                o.setLocalPosition(vec);
            else
                o.setLocalScale(vec);
        } else if (key == "rotation") {
            Quat q;
            if (readValue(v, q, why))
                o.setLocalRotation(q);
            else
                error(scope, path(), "rotation: " + why);
        } else if (key == "components") {
            if (!v.is_array()) {
                error(scope, path(), "components: expected an array, got " + jsonTypeName(v));
                continue;
            }
            // Capped by the limit, so a huge array in the file cannot ask for more room than the
            // build may use.
            o.reserveComponents(o.components().size() + std::min(v.size(), limits_.maxComponents));
            for (std::size_t i = 0; i < v.size(); ++i) addComponentEntry(v[i], o, info, scope, i);
        } else if (key == "model") {
            addModel(v, o, scope, path);
        } else if (key == "children") {
            if (!v.is_array()) {
                error(scope, path(), "children: expected an array, got " + jsonTypeName(v));
                continue;
            }
            // Children are only collected here. Each takes the scope and chain of the layer it is
            // written in, so a template's child resolves ids in that template's copy, whatever
            // entry uses the template.
            for (const auto& child : v)
                kids_.push_back(Pending{&child, Ref<SceneObject>(&o), true, static_cast<int>(info), scope, p.depth + 1,
                                       chain});
        } else {
            error(scope, path(), std::string(key) + ": unknown key");
        }
    }
}

void SceneBuild::addModel(const Json& v, SceneObject& o, std::size_t scope, const std::function<std::string()>& path) {
    const std::string prefix = std::string(ModelAsset::kAssetKind) + ":";
    // rfind with position 0 can match only at the start, so this is a prefix test. The type test
    // must come first, since get<std::string>() throws on other JSON types.
    if (!v.is_string() || v.get<std::string>().rfind(prefix, 0) != 0) {
        error(scope, path(), "model: expected \"model:<name>\", got " + v.dump());
        return;
    }
    const std::string name = v.get<std::string>().substr(prefix.size());
    // A malformed name is bad data, not a missing file.
    if (std::string malformed; !ModelAsset::exists(name, &malformed)) {
        if (!malformed.empty())
            error(scope, path(), "model: \"" + v.get<std::string>() + "\": " + malformed);
        else
            error(scope, path(), "model: dangling reference \"" + v.get<std::string>() + "\": no models/" + name +
                                     ".glb or .gltf");
        return;
    }
    std::string why;
    auto any = Assets::get().load(ModelAsset::kAssetKind, name, why);
    if (!any) {
        // Bad data inside the file: the object stays, without the model (--check reports the file).
        if (std::find(badModels_.begin(), badModels_.end(), name) == badModels_.end()) {
            badModels_.push_back(name);
            logError(scopes_[scope]->file, ": ", path(), ": model: ", why, "; the object has no model");
        }
        return;
    }
    // Holds the model asset for as long as the build keeps its other sources.
    keep_.push_back(any);
    buildModel(world_, *std::static_pointer_cast<const ModelAsset>(any), o, &batch_);
}

// Creates the component at once but only notes its fields for the second pass. "enabled" is the
// exception: it belongs to every component, holds no reference and is set here.
void SceneBuild::addComponentEntry(const Json& entry, SceneObject& o, std::size_t info, std::size_t scope,
                                   std::size_t index) {
    auto where = [index] { return "components[" + std::to_string(index) + "]"; };
    if (!entry.is_object()) {
        error(scope, pathOf(info), where() + ": expected an object, got " + jsonTypeName(entry));
        return;
    }
    // The keys are walked once, in name order, and kept: "type" sorts after most fields, and
    // a lookup of it would start again from the tree's root.
    std::vector<std::pair<const std::string*, const Json*>>& keys = entryKeys_;
    // The list is a member, reused from entry to entry to save allocations. It holds pointers to
    // the keys and values in the document, not copies.
    keys.clear();
    const Json* type = nullptr;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        keys.emplace_back(&it.key(), &*it);
        if (std::string_view(it.key()) == "type") type = &*it;
    }
    if (!type || !type->is_string()) {
        error(scope, pathOf(info), where() + ": missing \"type\" (a component type name)");
        return;
    }
    const TypeInfo* ti = TypeRegistry::get().find(type->get_ref<const std::string&>());
    if (!ti) {
        error(scope, pathOf(info), where() + ": unknown component type \"" + type->get<std::string>() + "\"");
        return;
    }
    if (!ti->create) {
        error(scope, pathOf(info), where() + ": component type " + ti->name + " cannot be created");
        return;
    }
    if (components_.size() >= limits_.maxComponents) {
        error(scope, pathOf(info), "more than " + std::to_string(limits_.maxComponents) + " components; build stopped");
        stop();
        return;
    }
    Component* c = o.addComponent(*ti);
    if (!c) {
        error(scope, pathOf(info), where() + ": " + ti->name + " could not be added");
        return;
    }
    // Noted now, while the type is at hand: the scene checks then visit only these components.
    for (const TypeInfo* t = ti; t; t = t->base)
        if (!t->sceneChecks.empty()) {
            // The index is the place the component takes in components_ a few lines below, so this
            // must run before that push. The break keeps a component from being listed twice when
            // both its type and a base have scene checks.
            withSceneChecks_.push_back(components_.size());
            break;
        }
    components_.push_back(Fill{Ref<Component>(c), &entry, info, scope});
    // The fields of one component lie side by side in fieldValues_, so a start and a count are
    // enough to find them again.
    const std::size_t first = fieldValues_.size();
    for (const auto& [keyText, value] : keys) {
        const std::string_view key = *keyText;
        if (key == "type") continue;
        if (key == "enabled") {
            std::string why;
            bool on = true;
            if (readValue(*value, on, why))
                c->setEnabled(on);
            else
                error(scope, pathOf(info), ti->name + ".enabled: " + why);
            continue;
        }
        const FieldInfo* field = ti->findField(key);
        if (!field) {
            error(scope, pathOf(info), ti->name + "." + *keyText + ": unknown field");
            continue;
        }
        // A reference's id is hashed now, while its text is at hand, so the fields pass can
        // fetch its slot in the id table ahead (anything else starting with '#' costs one
        // useless fetch).
        std::uint32_t idHash = 0;
        if (const auto* text = value->get_ptr<const std::string*>(); text && text->size() > 1 && (*text)[0] == '#')
            idHash = IdMap::hashOf(std::string_view(*text).substr(1, text->find('/') - 1));
        fieldValues_.push_back(FieldValue{field, value, keyText, idHash});
    }
    // A component without fields still gets its load checks (a ragdoll with no description).
    bool checked = false;
    for (const TypeInfo* t = ti; t && !checked; t = t->base) checked = !t->loadChecks.empty();
    // A component with neither fields nor load checks needs no second visit and adds no step. One
    // with three fields gets a single fill with a count of 3.
    if (fieldValues_.size() > first || checked) {
        fills_.push_back(
            FieldFill{Fill{Ref<Component>(c), &entry, info, scope}, first, fieldValues_.size() - first, c});
        ++workTotal_;
    }
}

// The second pass walks fills_ and fieldValues_ in order, but each value and component sits
// elsewhere in memory: asking for them a few fills ahead hides most of those misses.
void SceneBuild::prefetchFill(std::size_t index) const {
    // step asks four places ahead, which runs past the end for the last few fills.
    if (index >= fills_.size()) return;
    const FieldFill& f = fills_[index];
    const IdMap& ids = scopes_[f.fill.scope]->ids;
    for (std::size_t i = f.first; i < f.first + f.count; ++i) {
        __builtin_prefetch(fieldValues_[i].value);
        if (fieldValues_[i].idHash != 0) ids.prefetch(fieldValues_[i].idHash);
    }
    // The raw pointer is used only for this fetch, which does not fault on a stale address.
    // fillOne goes through the Ref, which tells whether the component still exists.
    __builtin_prefetch(f.component);
}

void SceneBuild::fillOne(const FieldFill& ff) {
    const Fill& f = ff.fill;
    Component* c = f.component.get();
    if (!c) return;
    const TypeInfo& ti = c->typeInfo();
    const std::size_t scope = f.scope;
    Context ctx(*scopes_[scope]);
    bool readFailed = false;
    for (std::size_t i = ff.first; i < ff.first + ff.count; ++i) {
        const FieldValue& fv = fieldValues_[i];
        // Cleared for each field, or a read that fails without a message would show the text left
        // by an earlier one. Reading goes on after a failure, so one pass reports every bad field
        // of the component.
        ctx.lastError.clear();
        if (!fv.field->read(*c, *fv.value, ctx)) {
            error(scope, pathOf(f.objectInfo),
                  ti.name + "." + *fv.key + ": " + (ctx.lastError.empty() ? "bad value" : ctx.lastError));
            readFailed = true;
        }
    }
    // Like --check, the data checks look only at components whose fields all read.
    if (!readFailed) runLoadChecks(*c, f);
}

void SceneBuild::runLoadChecks(const Component& c, const Fill& f) {
    bool any = false;
    // Looks for a check in the type and its bases first, because the path below costs a climb
    // through the parents and the counting of sibling names.
    for (const TypeInfo* t = &c.typeInfo(); t && !any; t = t->base) any = !t->loadChecks.empty();
    if (!any) return;
    // The same line as --check gives: "<file>: <path>: <Type>: <field>: <what>".
    CheckContext check;
    check.file = scopes_[f.scope]->file;
    check.objectPath = pathOf(f.objectInfo) + ": " + c.typeName();
    for (const TypeInfo* t = &c.typeInfo(); t; t = t->base)
        for (const auto& fn : t->loadChecks) fn(c, check);
    for (std::string& e : check.errors) {
        if (errors_.size() >= limits_.maxErrors) return;
        errors_.push_back(std::move(e));
    }
}

void SceneBuild::runSceneChecks() {
    // After a stop the scene is incomplete, and a check that looks for other objects would report
    // some that were just never built.
    if (stopped_ || withSceneChecks_.empty()) return;
    // The list is made once and shared by all the checks. Objects destroyed since they were built
    // are left out.
    SceneObjects objects;
    for (const ObjectInfo& info : objects_)
        if (const SceneObject* o = info.object.get()) objects.push_back(o);
    for (const std::size_t index : withSceneChecks_) {
        const Fill& built = components_[index];
        const Component* c = built.component.get();
        if (!c) continue;
        CheckContext check;
        check.file = scopes_[built.scope]->file;
        check.objectPath = pathOf(built.objectInfo) + ": " + c->typeName();
        for (const TypeInfo* t = &c->typeInfo(); t; t = t->base)
            for (const auto& fn : t->sceneChecks) fn(*c, objects, check);
        for (std::string& e : check.errors) {
            if (errors_.size() >= limits_.maxErrors) return;
            errors_.push_back(std::move(e));
        }
    }
}

// Runs a third group of checks, which step does not run, over the components built so far that
// still exist. The lines go to the caller's list and not to errors_, so the error limit does not
// apply and the state of the build is unchanged.
void SceneBuild::runChecks(std::vector<std::string>& errors) const {
    for (const Fill& built : components_) {
        const Component* c = built.component.get();
        if (!c) continue;
        // Most types have no data checks: their path (a walk up the parents and a string
        // per component) is built only for an error line that may come.
        bool any = false;
        for (const TypeInfo* t = &c->typeInfo(); t && !any; t = t->base) any = !t->checks.empty();
        if (!any) continue;
        CheckContext ctx;
        ctx.file = scopes_[built.scope]->file;
        ctx.objectPath = pathOf(built.objectInfo) + ": " + c->typeName();
        // Starts at the component's own type and goes up through its bases, so inherited checks
        // run as well, after the type's own.
        for (const TypeInfo* t = &c->typeInfo(); t; t = t->base)
            for (const auto& check : t->checks) check(*c, ctx);
        errors.insert(errors.end(), ctx.errors.begin(), ctx.errors.end());
    }
}

}  // namespace quorvel
