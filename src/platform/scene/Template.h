#pragma once
// Templates: object trees kept in assets/templates/<Name>.json (one object
// entry, the root of every copy) and referenced from scene data as "template:Name".
// A copy's "#id" references point inside that copy.
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Assets.h"
#include "platform/core/Math.h"

namespace quorvel {

class SceneObject;
class World;

struct Template {
    static constexpr const char* kAssetKind = "template";
    std::string name;
    std::string file;  // "templates/<name>.json", for error lines
    Json root;         // the root object entry
};

// Registers the "template" asset kind with Assets (idempotent).
void registerTemplateAssets();

// Loads (or takes from the asset cache) the template `name`; nullptr with `error` set.
std::shared_ptr<const Template> loadTemplate(std::string_view name, std::string& error);

// Builds a copy and runs onCreate/onEnable of its components at once; onStart
// follows at the next frame's step 4. With a pose, the copy's root is placed at
// that world position and rotation; without, it keeps the template's local pose
// under `parent`. Returns the root, or nullptr after one "error: " line per
// problem (nothing of the copy is left in the world then).
SceneObject* instantiate(World& world, const Template& tmpl, const Vec3& position, const Quat& rotation,
                         SceneObject* parent = nullptr);
SceneObject* instantiate(World& world, const Template& tmpl, SceneObject* parent = nullptr);

}  // namespace quorvel
