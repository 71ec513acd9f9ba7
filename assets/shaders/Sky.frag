#version 330 core
precision highp float;
// A gradient from the fog colour at the horizon to the material colour at the zenith, a
// glow around the sun and soft clouds from value noise on a plane high above. The
// horizon matches the fog, so far ground fades into the sky without a seam.
in vec3 vDirection;

uniform vec4 uColour;      // zenith
uniform vec3 uFogColour;   // horizon
uniform int uLightCount;
uniform vec3 uLightDir[8];
uniform vec4 _Clouds;      // cover 0..1, scale, drift x, drift z

out vec4 fragColour;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}

void main() {
    vec3 d = normalize(vDirection);
    float up = clamp(d.y, 0.0, 1.0);
    vec3 colour = mix(uFogColour, uColour.rgb, pow(up, 0.55));
    if (uLightCount > 0) {
        float toSun = max(dot(d, -normalize(uLightDir[0])), 0.0);
        colour += vec3(1.0, 0.9, 0.7) * (pow(toSun, 64.0) * 0.6 + pow(toSun, 6.0) * 0.12);
    }
    if (d.y > 0.01 && _Clouds.x > 0.0) {
        vec2 p = d.xz / d.y * max(_Clouds.y, 0.01) + _Clouds.zw;
        float n = noise(p) * 0.55 + noise(p * 2.1 + 7.3) * 0.3 + noise(p * 4.3 + 1.7) * 0.15;
        float cloud = smoothstep(1.0 - _Clouds.x, 1.0 - _Clouds.x + 0.3, n);
        cloud *= smoothstep(0.02, 0.2, d.y);  // thin out towards the horizon
        colour = mix(colour, vec3(0.97, 0.98, 1.0) - 0.12 * (n - 0.5), cloud * 0.85);
    }
    fragColour = vec4(colour, 1.0);
}
