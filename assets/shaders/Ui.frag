#version 330 core
precision highp float;
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTex;
uniform int uAlphaOnly;  // glyph atlas: the texture is coverage only
out vec4 fragColour;

void main() {
    vec4 t = texture(uTex, vUv);
    fragColour = uAlphaOnly == 1 ? vec4(vColour.rgb, vColour.a * t.r) : vColour * t;
}
