#version 330 core
// The sky dome: a large sphere around the camera; the fragment works from the view direction.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;

uniform mat4 uViewProj;
uniform vec3 uCameraPos;

out vec3 vDirection;

void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vDirection = world.xyz - uCameraPos;
    gl_Position = uViewProj * world;
}
