#version 330 core
// Camera-facing quads, one instance per particle.
layout(location = 0) in vec2 aCorner;  // -0.5 .. 0.5
layout(location = 1) in vec4 aCentreSize;  // xyz centre, w size
layout(location = 2) in vec4 aColour;

uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;

out vec2 vUv;
out vec4 vColour;

void main() {
    vec3 world = aCentreSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * aCentreSize.w;
    vUv = aCorner + 0.5;
    vColour = aColour;
    gl_Position = uViewProj * vec4(world, 1.0);
}
