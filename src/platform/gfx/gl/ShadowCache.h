#pragma once
// When the shadow map must be drawn again, and at what size.
//
// Size: a software rasteriser (llvmpipe and kin, named in GL_RENDERER) shades every
// texel of the map on the CPU, where a 2048² map was a third of the frame; it gets
// 1024², a GPU 2048².
//
// Redraw: the map is kept while nothing it shows changed. Its digest covers the
// light's matrix (which follows the camera, snapped to whole texels) and, for every
// item that casts shadows, its mesh (identity and geometry version), model matrix,
// index range and skinning palette. Anything else that changes a caster's shape on
// the GPU must be added to the digest.
#include <cstdint>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/gfx/gl/RenderList.h"

namespace quorvel {

bool isSoftwareRasteriser(std::string_view glRenderer);
int shadowMapSizeFor(std::string_view glRenderer);

// The digest of what a shadow pass with `lightViewProj` over `list` would draw.
std::uint64_t shadowDigest(const RenderList& list, const Mat4& lightViewProj, int mapSize);

class ShadowCache {
public:
    // True when the map drawn last already shows this digest; otherwise remembers it.
    bool current(std::uint64_t digest) {
        if (valid_ && digest == digest_) return true;
        digest_ = digest;
        valid_ = true;
        return false;
    }
    void invalidate() { valid_ = false; }

private:
    std::uint64_t digest_ = 0;
    bool valid_ = false;
};

}  // namespace quorvel
