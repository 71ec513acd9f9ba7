#version 330 core
// The curved world: Standard's vertex stage with every world point bent (Bend.glsl) after
// the model matrix, so merged static batches (already in world space) bend alike. Normals
// are left unbent: the bend is gentle, and lighting stays as the flat world's.
// Texture scroll: "_QOffset_a2".xy and "_QOffset_l2".xy shift the texture coordinates, each
// by the material's weight "_ScrollA" / "_ScrollL" (0 when unset: the texture stays put).
#include "Features.glsl"
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;

uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
#include "Material.glsl"
uniform vec4 _QOffset_a2;
uniform vec4 _QOffset_l2;
uniform float _ScrollA;
uniform float _ScrollL;

#include "Skinning.glsl"
#include "Bend.glsl"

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
    world.xyz = bent(world.xyz);
    vWorldPos = world.xyz;
    vNormal = mat3(aModel) * normal;
    vUv = aUv * uMainTexST.xy + uMainTexST.zw + _QOffset_a2.xy * _ScrollA + _QOffset_l2.xy * _ScrollL;
#ifdef SHADOW_LIGHT
    vLightPos = uLightViewProj * world;
#endif
    gl_Position = uViewProj * world;
}
