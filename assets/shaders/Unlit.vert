#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;

uniform mat4 uViewProj;
uniform vec4 uMainTexST;

out vec2 vUv;

void main() {
    vUv = aUv * uMainTexST.xy + uMainTexST.zw;
    gl_Position = uViewProj * (aModel * vec4(aPosition, 1.0));
}
