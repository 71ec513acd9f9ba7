#pragma once
// The 1,000-cube frame drawn by the shortest raw GL loop that does the same work:
// clear, one instanced draw of the cube mesh with per-frame instance matrices,
// one directional light. window_bench sets it beside the engine's frame.
#include <vector>

#include "platform/core/Math.h"
#include "platform/gfx/Mesh.h"

namespace quorvel {

class RawGlCubes {
public:
    // Needs a current GL context; false when the shader does not build.
    bool init(const Mesh& mesh, std::vector<Mat4> models, const Mat4& viewProj, int width, int height);
    ~RawGlCubes();
    void frame();

private:
    std::vector<Mat4> models_;
    Mat4 viewProj_{1};
    int width_ = 0, height_ = 0;
    unsigned program_ = 0, vao_ = 0, vertices_ = 0, indices_ = 0, instances_ = 0;
    int indexCount_ = 0;
    int viewProjAt_ = -1;
};

}  // namespace quorvel
