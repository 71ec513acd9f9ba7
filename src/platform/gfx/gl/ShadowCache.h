#pragma once
// When the shadow map must be drawn again, and at what size.
//
// Size: a software rasteriser (llvmpipe and kin, named in GL_RENDERER) shades every
// texel of the map on the CPU, where a 2048² map was a third of the frame; it gets
// 1024², a GPU 2048².
//
// Redraw: the map is kept while nothing it shows changed. What it shows is written down
// as flat bytes each frame and compared with the last drawn map's, byte for byte (exact,
// and a copy costs less than hashing): the map size, the light's matrix (which follows
// the camera, snapped to whole texels) and, for every item that casts shadows, its mesh
// (identity and geometry version), model matrix, index range, skinning palette and its
// material's bend, with the camera's bend frame once when any caster bends (the depth pass
// bends casters as the camera sees them). Anything else that changes a caster's shape on
// the GPU must be added to the state.
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/gfx/VertexBend.h"
#include "platform/gfx/gl/RenderList.h"

namespace quorvel {

bool isSoftwareRasteriser(std::string_view glRenderer);
int shadowMapSizeFor(std::string_view glRenderer);

// What a shadow pass with `lightViewProj` over `list`, bent from `bend`, would draw, into `out`
// (replaced): equal bytes, equal map.
void shadowState(const RenderList& list, const Mat4& lightViewProj, int mapSize, const BendFrame& bend,
                 std::vector<std::byte>& out);

class ShadowCache {
public:
    // True when the map drawn last already shows this state; otherwise remembers it.
    bool current(const RenderList& list, const Mat4& lightViewProj, int mapSize, const BendFrame& bend) {
        shadowState(list, lightViewProj, mapSize, bend, next_);
        if (valid_ && next_ == drawn_) return true;
        drawn_.swap(next_);
        valid_ = true;
        return false;
    }
    void invalidate() { valid_ = false; }

private:
    std::vector<std::byte> drawn_, next_;  // kept, so a frame allocates nothing
    bool valid_ = false;
};

}  // namespace quorvel
