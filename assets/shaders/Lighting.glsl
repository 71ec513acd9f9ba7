// Lighting and fog shared by the lit fragment shaders (through #include): ambient plus up to
// eight directional, point and spot lights, the main directional light's shadow map,
// Blinn-Phong highlights and linear fog by distance from the camera. Only what the variant
// holds is compiled in (Features.glsl).
#include "Features.glsl"
#include "Material.glsl"  // _Glossiness
#define MAX_LIGHTS 8

uniform vec3 uCameraPos;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform int uShadowLight;  // index of the light that casts the map, -1 for none
#ifdef HAS_LIGHTS
uniform int uLightKind[MAX_LIGHTS];  // 0 directional, 1 point, 2 spot
uniform vec3 uLightPos[MAX_LIGHTS];
uniform vec3 uLightDir[MAX_LIGHTS];
uniform vec3 uLightColour[MAX_LIGHTS];  // times intensity
uniform float uLightRange[MAX_LIGHTS];
uniform float uLightCosCone[MAX_LIGHTS];
#endif
#ifdef SHADOW_LIGHT
uniform sampler2DShadow uShadowMap;

// Percentage-closer filtering: two filtered (2x2) taps a texel apart on the diagonals,
// crossed from pixel to pixel, soften the map's stair steps into an edge about three texels
// wide (9 cm on the level's 60 m map) for the price of two reads.
float shadowAt() {
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float flip = mod(floor(gl_FragCoord.x) + floor(gl_FragCoord.y), 2.0) * 2.0 - 1.0;
    vec2 o = vec2(texel.x * flip, texel.y);
    float z = p.z - 0.002;
    return 0.5 * (texture(uShadowMap, vec3(p.xy + o, z)) + texture(uShadowMap, vec3(p.xy - o, z)));
}
#endif
#ifdef HAS_SPECULAR
uniform float uReflection;
#endif
#ifdef HAS_FOG
uniform vec4 uFog;  // on, start, end
uniform vec3 uFogColour;
#endif

// `base` lit at `worldPos` with normal `n`; vLightPos must be the point in the light's clip space.
vec3 litColour(vec3 base, vec3 worldPos, vec3 n) {
    vec3 lit = uAmbient;
#ifdef HAS_SPECULAR
    vec3 toEye = normalize(uCameraPos - worldPos);
    vec3 shine = vec3(0.0);
    float gloss = clamp(_Glossiness, 0.0, 1.0);
#endif
#ifdef HAS_LIGHTS
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        if (i >= LIGHT_COUNT) break;
        vec3 l;
        float amount = 1.0;
#ifdef HAS_POINT_LIGHTS
        if (uLightKind[i] == 0) {
            l = -uLightDir[i];
        } else {
            vec3 d = uLightPos[i] - worldPos;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            float f = clamp(1.0 - (dist * dist) / (uLightRange[i] * uLightRange[i]), 0.0, 1.0);
            amount = f * f;
#ifdef HAS_SPOT_LIGHTS
            if (uLightKind[i] == 2) {
                float c = dot(-l, uLightDir[i]);
                amount *= smoothstep(uLightCosCone[i], mix(uLightCosCone[i], 1.0, 0.2), c);
            }
#endif
        }
#else
        l = -uLightDir[i];
#endif
#ifdef SHADOW_LIGHT
        if (i == SHADOW_LIGHT) amount *= shadowAt();
#endif
        float diffuse = max(dot(n, l), 0.0);
        lit += uLightColour[i] * diffuse * amount;
#ifdef HAS_SPECULAR
        if (gloss > 0.0 && diffuse > 0.0) {
            vec3 h = normalize(l + toEye);
            shine += uLightColour[i] * pow(max(dot(n, h), 0.0), mix(8.0, 128.0, gloss)) * gloss * amount;
        }
#endif
    }
#endif
#ifdef HAS_SPECULAR
    return base * lit + shine * uReflection;
#else
    return base * lit;
#endif
}

// Linear fog by the distance from the camera to `worldPos`.
vec3 fogged(vec3 colour, vec3 worldPos) {
#ifdef HAS_FOG
    if (uFog.x < 0.5) return colour;
    float dist = length(uCameraPos - worldPos);
    float f = clamp((dist - uFog.y) / max(uFog.z - uFog.y, 1e-4), 0.0, 1.0);
    return mix(colour, uFogColour, f);
#else
    return colour;
#endif
}
