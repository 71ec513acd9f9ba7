#version 330 core
precision highp float;
// Water: the colour darkens looking down and takes the sky's light at a
// glancing angle, with a sun glint; linear fog as the other surfaces.
#define MAX_LIGHTS 8

in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightPos;

uniform vec4 uColour;
uniform sampler2D uMainTex;
uniform vec3 uCameraPos;
uniform vec3 uAmbient;
uniform float uReflection;
uniform vec4 uFog;
uniform vec3 uFogColour;
uniform int uLightCount;
uniform int uLightKind[MAX_LIGHTS];
uniform vec3 uLightDir[MAX_LIGHTS];
uniform vec3 uLightColour[MAX_LIGHTS];

out vec4 fragColour;

void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = normalize(uCameraPos - vWorldPos);
    vec4 base = uColour * texture(uMainTex, vUv);
    float facing = clamp(dot(n, toEye), 0.0, 1.0);
    float fresnel = pow(1.0 - facing, 3.0);
    vec3 sky = vec3(0.62, 0.74, 0.86);
    vec3 lit = uAmbient;
    vec3 glint = vec3(0.0);
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        if (i >= uLightCount) break;
        if (uLightKind[i] != 0) continue;
        vec3 l = -uLightDir[i];
        lit += uLightColour[i] * max(dot(n, l), 0.0);
        glint += uLightColour[i] * pow(max(dot(reflect(-l, n), toEye), 0.0), 96.0);
    }
    vec3 colour = mix(base.rgb * lit, sky * (0.6 + 0.4 * uReflection), fresnel * 0.7) + glint * 0.6;
    if (uFog.x > 0.5) {
        float dist = length(uCameraPos - vWorldPos);
        float f = clamp((dist - uFog.y) / max(uFog.z - uFog.y, 1e-4), 0.0, 1.0);
        colour = mix(colour, uFogColour, f);
    }
    fragColour = vec4(colour, base.a);
}
