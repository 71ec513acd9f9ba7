// Shared by the vertex shaders (through #include): joints and weights at locations 7 and 8.
// Skinning: each vertex blends the rows of up to four joint matrices (3 rows per
// joint: the affine part). uSkinned is 0 for meshes without a skin; a variant without
// HAS_SKIN (Features.glsl) leaves the points as they are.
#include "Features.glsl"
#define MAX_JOINTS 64
#ifdef HAS_SKIN
layout(location = 7) in vec4 aJoints;
layout(location = 8) in vec4 aWeights;
uniform int uSkinned;
uniform vec4 uJointRows[MAX_JOINTS * 3];
#endif

void skinRows(out vec4 r0, out vec4 r1, out vec4 r2) {
    r0 = vec4(1.0, 0.0, 0.0, 0.0);
    r1 = vec4(0.0, 1.0, 0.0, 0.0);
    r2 = vec4(0.0, 0.0, 1.0, 0.0);
#ifdef HAS_SKIN
    if (uSkinned == 0) return;
    r0 = vec4(0.0);
    r1 = vec4(0.0);
    r2 = vec4(0.0);
    for (int k = 0; k < 4; ++k) {
        int j = clamp(int(aJoints[k] + 0.5), 0, MAX_JOINTS - 1) * 3;
        float w = aWeights[k];
        r0 += uJointRows[j] * w;
        r1 += uJointRows[j + 1] * w;
        r2 += uJointRows[j + 2] * w;
    }
#endif
}

vec3 skinPoint(vec4 r0, vec4 r1, vec4 r2, vec3 p) {
    vec4 h = vec4(p, 1.0);
    return vec3(dot(r0, h), dot(r1, h), dot(r2, h));
}
