#version 330 core
// Lit meshes, drawn instanced: one model matrix per instance; skinned meshes one by one.
#include "Features.glsl"
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;

uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
#include "Material.glsl"

#include "Skinning.glsl"

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
#ifdef SHADOW_LIGHT
out vec4 vLightPos;
#endif

void main() {
    vec4 r0, r1, r2;
    skinRows(r0, r1, r2);
    vec4 world = aModel * vec4(skinPoint(r0, r1, r2, aPosition), 1.0);
    vec3 normal = vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal));
    vWorldPos = world.xyz;
    vNormal = mat3(aModel) * normal;
    vUv = aUv * uMainTexST.xy + uMainTexST.zw;
#ifdef SHADOW_LIGHT
    vLightPos = uLightViewProj * world;
#endif
    gl_Position = uViewProj * world;
}
