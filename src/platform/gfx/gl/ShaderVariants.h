#pragma once
// Lit shaders in variants: one program per set of features a draw uses (how many lights and
// of which kinds, the shadow map, fog, highlights, texture, cut-out, skin), compiled from the
// same source with #defines on first use and kept by key, so a draw pays only for what its
// scene and material have. assets/shaders/Features.glsl names the macros.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/gfx/gl/GlShader.h"

namespace quorvel {

struct ShaderFeatures {
    int lights = 0;        // 0..8
    int shadowLight = -1;  // the light whose map is read, -1: none
    bool pointLights = false;  // a point or spot light among them
    bool spotLights = false;
    bool fog = false;
    bool specular = false;
    bool texture = false;
    bool cutout = false;
    bool skin = false;

    // Each feature once, in a few bits; equal keys compile to the same program.
    std::uint32_t key() const;
    // Its #define lines, VARIANT first.
    std::string defines() const;
    // Every feature whose macro `source` uses (outside comments and #define lines).
    static ShaderFeatures usedBy(const std::string& source);
    // These features without those `used` does not have.
    ShaderFeatures within(const ShaderFeatures& used) const;
};

// `source` with `defines` after its #version line (at the top when it has none).
std::string withDefines(const std::string& source, const std::string& defines);

class GlShaderVariants {
public:
    // Reads <name>.vert and .frag with their includes and builds the full program (no
    // defines: every feature in, chosen by uniforms); false with `error` set.
    bool load(const std::string& dir, const std::string& name, std::string& error);
    // The program for `features`, built on first use. The full program when the source
    // takes no variants, or when the variant does not build (one error line, once).
    GlShader* get(const ShaderFeatures& features);
    GlShader* full() { return &full_; }
    bool takesVariants() const { return takesVariants_; }
    std::size_t variantCount() const { return variants_.size(); }

private:
    std::string name_, vertex_, fragment_;
    bool takesVariants_ = false;
    ShaderFeatures used_;
    GlShader full_;
    std::unordered_map<std::uint32_t, std::unique_ptr<GlShader>> variants_;  // null: did not build
};

}  // namespace quorvel
