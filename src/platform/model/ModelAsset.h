#pragma once
// A model ("model:Name"): assets/models/Name.glb or Name.gltf, imported once and
// shared. It holds the file's node hierarchy, its meshes (one sub-mesh and
// material per primitive), skins and animation clips, converted to the engine's
// conventions and checked (see docs/models.md). The library that reads the file
// stays behind GltfImport.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/Motion.h"
#include "platform/core/Math.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Texture.h"

namespace quorvel {

struct ModelNode {
    std::string name;  // unique among its siblings, no '/'
    int parent = -1;   // index into ModelAsset::nodes; -1 for a top node
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    int mesh = -1;  // into ModelAsset::meshes
    int skin = -1;  // into ModelAsset::skins
};

struct ModelMesh {
    std::string name;
    std::shared_ptr<const Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;  // one per sub-mesh
};

struct ModelSkin {
    std::string name;
    std::vector<int> joints;  // node indices
    std::vector<Mat4> inverseBind;
};

struct ModelAsset {
    static constexpr const char* kAssetKind = "model";
    std::string name;
    std::string file;  // "models/Name.glb", for error lines
    std::vector<ModelNode> nodes;  // parents before their children
    std::vector<ModelMesh> meshes;
    std::vector<ModelSkin> skins;
    std::vector<std::shared_ptr<const Motion>> clips;  // node paths below the model's root object
    Bounds bounds;  // all meshes in the bind pose, in the model's space

    const Motion* clip(std::string_view clipName) const;
    // Names joined by "/" from a top node: the path a clip's curves use.
    std::string pathOf(int node) const;

    // Reads assets/models/<name>.glb (or .gltf); nullptr with `error` naming the file and node.
    static std::shared_ptr<const ModelAsset> load(std::string_view name, std::string& error);
    // What is wrong with the form of a name ("", "@Curved", "Box@", "Box@A@B", a shader with no
    // files in shaders/), in a few words; empty for a well-formed one.
    static std::string nameProblem(std::string_view name);
    // Whether assets/models/<name>.glb or .gltf exists (a missing model is a dangling reference,
    // a broken one bad data); false for a malformed name, with `malformed` (if given) set to
    // what nameProblem says.
    static bool exists(std::string_view name, std::string* malformed = nullptr);
};

// "model:Name@Shader" is a variant: the same file with every material on that shader, loaded
// apart from "model:Name". "model-material" ("Name@Shader/Material") is one of a model's shared
// materials by its name; material fields reach it as "mat:model:Name@Shader/Material".
inline constexpr const char* kModelMaterialKind = "model-material";

// Registers the "model" kind, "model-clip" ("Name/Clip": one clip of a model, for controller
// files) and "model-material" with Assets. Idempotent.
void registerModelAssets();

}  // namespace quorvel
