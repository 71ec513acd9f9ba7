#version 330 core
precision highp float;
// Colour times texture, no light (skies, screens, markers).
in vec2 vUv;
uniform vec4 uColour;
uniform sampler2D uMainTex;
out vec4 fragColour;

void main() {
    fragColour = uColour * texture(uMainTex, vUv);
}
