#version 330 core
// Depth only, from the main directional light; skinned casters posed as in the view.
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;
uniform mat4 uViewProj;

#include "Skinning.glsl"

void main() {
    vec4 r0, r1, r2;
    skinRows(r0, r1, r2);
    gl_Position = uViewProj * (aModel * vec4(skinPoint(r0, r1, r2, aPosition), 1.0));
}
