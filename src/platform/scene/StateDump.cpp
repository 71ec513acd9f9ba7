/*
 * Collects the world's state into one JSON value. dumpState writes the frame, scene and time
 * values, then walks the object tree with its own stack and has describeObject turn each live
 * object into an entry. The entries form a flat array, in which the tree shows only through their
 * order and each object's path.
 */
#include "platform/scene/StateDump.h"

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"

namespace quorvel {
namespace {

// Fields come from the component's type info, so one that is not registered there does not appear.
// Disabled components are listed with enabled false; destroyed ones are left out.
Json describeObject(const SceneObject& o) {
    Json components = Json::array();
    for (const auto& c : o.components()) {
        if (c->destroyed()) continue;
        Json fields = Json::object();
        for (const FieldInfo* f : c->typeInfo().allFields()) fields[f->name] = f->write(*c);
        components.push_back({{"type", c->typeName()}, {"enabled", c->enabled()}, {"fields", std::move(fields)}});
    }
    return {{"path", o.path()},
            {"name", o.name()},
            {"tag", o.tag()},
            {"active", o.activeSelf()},
            {"activeInHierarchy", o.activeInHierarchy()},
            {"position", FieldCodec<Vec3>::write(o.position())},
            {"rotation", FieldCodec<Quat>::write(o.rotation())},
            {"components", std::move(components)}};
}

}  // namespace

Json dumpState(World& world) {
    Json out;
    out["frame"] = world.time().frame;
    const SceneManager* scenes = world.findSystem<SceneManager>();
    out["scene"] = scenes ? scenes->activeScene() : "";
    out["timeScale"] = world.time().timeScale;
    // Without a SceneSettings system the settings key is absent, whereas a missing scene manager
    // gives an empty scene name.
    if (const auto* settings = world.findSystem<SceneSettings>()) out["settings"] = settings->toJson();
    Json objects = Json::array();
    // Depth-first in child order, without recursion (trees made by code may be deep).
    std::vector<const SceneObject*> todo;
    // The stack gives back its last entry first, hence the reverse push: roots A and B go in as B,
    // A and come out as A, B. Children are pushed the same way.
    const auto roots = world.roots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) todo.push_back(*it);
    while (!todo.empty()) {
        const SceneObject* o = todo.back();
        todo.pop_back();
        // Skipping here also leaves out the whole subtree, since children are pushed only further
        // down.
        if (o->destroyed()) continue;
        objects.push_back(describeObject(*o));
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) todo.push_back(*it);
    }
    out["objects"] = std::move(objects);
    return out;
}

}  // namespace quorvel
