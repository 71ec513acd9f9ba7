#version 330 core
precision highp float;
// Lit meshes: the material's colour and texture, lit and fogged (Lighting.glsl).
#include "Features.glsl"

in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
#ifdef SHADOW_LIGHT
in vec4 vLightPos;
#endif

#include "Material.glsl"
uniform sampler2D uMainTex;

#include "Lighting.glsl"

out vec4 fragColour;

void main() {
#ifdef HAS_TEXTURE
    vec4 base = uColour * texture(uMainTex, vUv);
#else
    vec4 base = uColour;
#endif
#ifdef HAS_CUTOUT
    if (base.a < uAlphaCutoff) discard;
#endif
    vec3 colour = litColour(base.rgb, vWorldPos, normalize(vNormal));
    fragColour = vec4(fogged(colour, vWorldPos), base.a);
}
