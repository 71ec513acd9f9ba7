#version 330 core
precision highp float;
// Lit meshes: the material's colour and texture, lit and fogged (Lighting.glsl).

in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightPos;

uniform vec4 uColour;
uniform sampler2D uMainTex;
uniform float uAlphaCutoff;  // cut-out materials: less alpha is not drawn (0 for the others)

#include "Lighting.glsl"

out vec4 fragColour;

void main() {
    vec4 base = uColour * texture(uMainTex, vUv);
    if (base.a < uAlphaCutoff) discard;
    vec3 colour = litColour(base.rgb, vWorldPos, normalize(vNormal));
    fragColour = vec4(fogged(colour, vWorldPos), base.a);
}
