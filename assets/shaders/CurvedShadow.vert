#version 330 core
// Depth of curved-world casters: bent as the camera sees them (Bend.glsl), so their
// shadows fall where they are drawn.
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;
uniform mat4 uViewProj;

#include "Skinning.glsl"
#include "Bend.glsl"

void main() {
    vec4 r0, r1, r2;
    skinRows(r0, r1, r2);
    vec4 world = aModel * vec4(skinPoint(r0, r1, r2, aPosition), 1.0);
    gl_Position = uViewProj * vec4(bent(world.xyz), 1.0);
}
