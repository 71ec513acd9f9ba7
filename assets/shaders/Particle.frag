#version 330 core
precision highp float;
in vec2 vUv;
in vec4 vColour;
uniform vec4 uColour;
uniform sampler2D uMainTex;
uniform int uRound;  // no texture: a soft disc
out vec4 fragColour;

void main() {
    vec4 c = uColour * vColour * texture(uMainTex, vUv);
    if (uRound == 1) c.a *= 1.0 - smoothstep(0.35, 0.5, length(vUv - 0.5));
    fragColour = c;
}
