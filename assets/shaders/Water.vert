#version 330 core
// Water surfaces: the grid rolls in two crossing swells driven by _WaveTime
// (the Water component advances it each frame); normals follow the slope.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;

uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uMainTexST;
uniform float _WaveTime;
uniform float _WaveHeight;  // metres; 0 gives the default 0.06

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLightPos;

void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    float h = _WaveHeight > 0.0 ? _WaveHeight : 0.06;
    float a = world.x * 0.45 + _WaveTime * 1.3;
    float b = world.z * 0.6 + _WaveTime * 0.9;
    world.y += h * (sin(a) + 0.7 * sin(b));
    vec3 slope = vec3(-h * 0.45 * cos(a), 1.0, -h * 0.7 * 0.6 * cos(b));
    vWorldPos = world.xyz;
    vNormal = normalize(mat3(aModel) * aNormal + slope - vec3(0.0, 1.0, 0.0));
    vUv = aUv * uMainTexST.xy + uMainTexST.zw + vec2(_WaveTime * 0.02, _WaveTime * 0.013);
    vLightPos = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
