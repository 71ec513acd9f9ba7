#pragma once
// Reads glTF 2.0 (.glb or .gltf) into a ModelAsset: meshes with their primitives
// as sub-meshes, materials, the node hierarchy, skins and animation clips.
// Everything is checked on the way (indices, finite values, weights summing to 1,
// joints within the skin and the renderer's limit); the first problem ends the
// import with one line naming the file and the node. Files the model refers to
// (buffers, images) must lie inside the assets folder.
#include <string>
#include <vector>

#include "platform/model/ModelAsset.h"

namespace quorvel {

// `relative` is the file's path inside the assets folder ("models/Person.glb"); `bytes` its contents.
bool importGltf(const std::string& relative, const std::vector<unsigned char>& bytes, ModelAsset& out,
                std::string& error);

}  // namespace quorvel
