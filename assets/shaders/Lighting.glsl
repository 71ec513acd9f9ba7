// Lighting and fog shared by the lit fragment shaders (through #include): ambient plus up to
// eight directional, point and spot lights, the main directional light's shadow map,
// Blinn-Phong highlights and linear fog by distance from the camera.
#define MAX_LIGHTS 8

uniform sampler2DShadow uShadowMap;
uniform int uShadowLight;  // index of the light that casts the map, -1 for none
uniform vec3 uCameraPos;
uniform vec3 uAmbient;
uniform float uReflection;
uniform vec4 uFog;  // on, start, end
uniform vec3 uFogColour;

uniform int uLightCount;
uniform int uLightKind[MAX_LIGHTS];  // 0 directional, 1 point, 2 spot
uniform vec3 uLightPos[MAX_LIGHTS];
uniform vec3 uLightDir[MAX_LIGHTS];
uniform vec3 uLightColour[MAX_LIGHTS];  // times intensity
uniform float uLightRange[MAX_LIGHTS];
uniform float uLightCosCone[MAX_LIGHTS];

uniform float _Glossiness;  // 0 matte .. 1 shiny

float shadowAt() {
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    return texture(uShadowMap, vec3(p.xy, p.z - 0.002));
}

// `base` lit at `worldPos` with normal `n`; vLightPos must be the point in the light's clip space.
vec3 litColour(vec3 base, vec3 worldPos, vec3 n) {
    vec3 toEye = normalize(uCameraPos - worldPos);
    vec3 lit = uAmbient;
    vec3 shine = vec3(0.0);
    float gloss = clamp(_Glossiness, 0.0, 1.0);
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        if (i >= uLightCount) break;
        vec3 l;
        float amount = 1.0;
        if (uLightKind[i] == 0) {
            l = -uLightDir[i];
        } else {
            vec3 d = uLightPos[i] - worldPos;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            float f = clamp(1.0 - (dist * dist) / (uLightRange[i] * uLightRange[i]), 0.0, 1.0);
            amount = f * f;
            if (uLightKind[i] == 2) {
                float c = dot(-l, uLightDir[i]);
                amount *= smoothstep(uLightCosCone[i], mix(uLightCosCone[i], 1.0, 0.2), c);
            }
        }
        if (i == uShadowLight) amount *= shadowAt();
        float diffuse = max(dot(n, l), 0.0);
        lit += uLightColour[i] * diffuse * amount;
        if (gloss > 0.0 && diffuse > 0.0) {
            vec3 h = normalize(l + toEye);
            shine += uLightColour[i] * pow(max(dot(n, h), 0.0), mix(8.0, 128.0, gloss)) * gloss * amount;
        }
    }
    return base * lit + shine * uReflection;
}

// Linear fog by the distance from the camera to `worldPos`.
vec3 fogged(vec3 colour, vec3 worldPos) {
    if (uFog.x < 0.5) return colour;
    float dist = length(uCameraPos - worldPos);
    float f = clamp((dist - uFog.y) / max(uFog.z - uFog.y, 1e-4), 0.0, 1.0);
    return mix(colour, uFogColour, f);
}
