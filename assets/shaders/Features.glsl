// What a lit shader compiles in (through #include, before anything tests it). The renderer
// builds each variant with VARIANT and only the features its draw uses defined:
//   LIGHT_COUNT n        lights in the loop (1..8), with HAS_LIGHTS; neither: ambient only
//   SHADOW_LIGHT i       the light whose shadow map is read; undefined: no shadow read
//   HAS_POINT_LIGHTS     a point or spot light is among them (else all are directional)
//   HAS_SPOT_LIGHTS      a spot light is among them
//   HAS_FOG, HAS_SPECULAR, HAS_TEXTURE, HAS_CUTOUT (alpha cut-off), HAS_SKIN
// Without VARIANT (a program loaded as it is) everything is in and uniforms choose.
#ifndef FEATURES_GLSL
#define FEATURES_GLSL
#ifndef VARIANT
#define HAS_LIGHTS
#define LIGHT_COUNT uLightCount
#define SHADOW_LIGHT uShadowLight
#define HAS_POINT_LIGHTS
#define HAS_SPOT_LIGHTS
#define HAS_FOG
#define HAS_SPECULAR
#define HAS_TEXTURE
#define HAS_CUTOUT
#define HAS_SKIN
#endif
#endif
