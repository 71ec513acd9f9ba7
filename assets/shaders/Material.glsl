// The material's own values (through #include, in both stages of a lit shader): one std140
// block the renderer writes for every material once a frame and binds by range per draw, so
// a change of material copies no uniforms. The layout is GlRenderer's MaterialBlockData.
#ifndef MATERIAL_GLSL
#define MATERIAL_GLSL
layout(std140) uniform MaterialBlock {
    vec4 uColour;
    vec4 uMainTexST;    // scale in xy, offset in zw
    float uAlphaCutoff; // cut-out materials: less alpha is not drawn (0 for the others)
    float _Glossiness;  // 0 matte .. 1 shiny
};
#endif
