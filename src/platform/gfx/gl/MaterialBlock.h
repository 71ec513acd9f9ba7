#pragma once
// A lit material's own values as one uniform block (assets/shaders/Material.glsl, std140):
// written for every material of a frame in one upload and bound by range per draw, so a
// change of material makes the driver copy no uniforms.
#include <string>

#include "platform/core/Math.h"

namespace quorvel {

struct DrawMaterial;

inline constexpr unsigned kMaterialBlockBinding = 0;
inline constexpr const char* kMaterialBlockName = "MaterialBlock";

struct MaterialBlockData {
    Vec4 colour{1};
    Vec4 mainTexST{1, 1, 0, 0};
    float alphaCutoff = 0;
    float glossiness = 0;
    float padding[2] = {0, 0};  // std140 rounds a block up to whole vec4s
};
static_assert(sizeof(MaterialBlockData) == 48);

MaterialBlockData materialBlockOf(const DrawMaterial& material);
// True when block `index` of the linked `program` is laid out as MaterialBlockData; false with
// `error` naming the first member that is not.
bool materialBlockMatches(unsigned program, unsigned index, std::string& error);

}  // namespace quorvel
