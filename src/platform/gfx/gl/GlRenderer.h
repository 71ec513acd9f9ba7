#pragma once
// Draws a RenderList with OpenGL 3.3 core (shaders kept to the GLES 3.0
// subset): every camera in depth order into its viewport, the main
// directional light's shadow map, opaque items then transparent ones, then
// particles. Needs a current GL context for its whole life.
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/gl/BatchPlan.h"
#include "platform/gfx/gl/GlResources.h"
#include "platform/gfx/gl/GlShader.h"
#include "platform/gfx/gl/RenderList.h"
#include "platform/gfx/gl/ShaderVariants.h"
#include "platform/gfx/gl/ShadowCache.h"
#include "platform/gfx/gl/StaticBatcher.h"

namespace quorvel {

struct RenderStats {
    int drawCalls = 0;  // all passes, shadows included
    int shadowDrawCalls = 0;
    int instances = 0;  // items drawn (opaque and transparent), all cameras
    int merged = 0;     // of those, drawn through static groups
    int culled = 0;
    int particles = 0;
    int shadowMapsDrawn = 0;  // 0 when the map of an earlier frame was still right
    long long triangles = 0;  // all passes
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the built-in shaders from `shaderDir`; false with `error` set.
    bool init(const std::string& shaderDir, std::string& error);
    // Off: one draw call per item (the comparison for the benchmark), nothing merged.
    void setBatching(bool on) { batching_ = on; }
    bool batching() const { return batching_; }
    // By default picked from GL_RENDERER at init (ShadowCache.h).
    void setShadowMapSize(int size) {
        shadowSize_ = size;
        shadowSizeChosen_ = true;
    }
    int shadowMapSize() const { return shadowSize_; }
    // Off: every lit draw uses its shader's full program (all lights, shadow, fog, ...), as
    // before variants; for the benchmark and for tests that compare the pictures.
    void setShaderVariants(bool on) { variants_ = on; }
    bool shaderVariants() const { return variants_; }
    // Variants built so far, over all shaders.
    std::size_t shaderVariantsBuilt() const;

    // Draws into the current framebuffer of `width` x `height` pixels.
    RenderStats draw(const RenderList& list, int width, int height);
    const StaticBatcher& statics() const { return statics_; }

private:
    struct Pass;
    GlShaderVariants* programsFor(const std::string& name);
    GlShader* shaderFor(const std::string& name, const ShaderFeatures& features);
    ShaderFeatures featuresOf(const Pass& pass, const DrawMaterial& material, bool skinned) const;
    GlShader* shadowShaderFor(const std::string& materialShader);
    void drawCamera(const RenderList& list, const DrawCamera& camera, int width, int height, RenderStats& stats);
    bool renderShadowMap(const RenderList& list, const DrawCamera& camera, float aspect, Mat4& lightViewProj,
                         RenderStats& stats);
    void drawBatches(const RenderList& list, const BatchPlan& plan, std::size_t from, std::size_t to,
                     const Mat4& viewProj, const Pass& pass, RenderStats& stats);
    void uploadMaterialBlocks(const RenderList& list);
    void applyMaterial(GlShader& shader, const RenderList& list, std::uint32_t material);
    // The material's named parameters: every '_' uniform from its value, or 0.
    void applyParams(GlShader& shader, const DrawMaterial& material);
    void applySkin(GlShader& shader, std::span<const Mat4> palette);
    void applyFrame(GlShader& shader, const RenderList& list, const Mat4& viewProj, const Pass& pass);
    void drawParticles(const RenderList& list, const DrawCamera& camera, const Mat4& viewProj, RenderStats& stats);
    void uploadInstances(const RenderList& list, const BatchPlan& plan);
    void cullingBounds(const RenderList& list, const BendFrame& frame);

    std::string shaderDir_;
    std::map<std::string, std::unique_ptr<GlShaderVariants>> shaders_;  // null entry: failed once
    std::map<std::string, std::unique_ptr<GlShader>> shadowShaders_;  // by material shader; null: the shared one
    GlShaderVariants* standard_ = nullptr;
    GlShader shadowShader_;
    GlShader particleShader_;
    GlMeshCache meshes_;
    GlTextureCache textures_;
    StaticBatcher statics_;
    unsigned instanceBuffer_ = 0;
    unsigned materialBuffer_ = 0;  // the frame's material blocks (MaterialBlock.h)
    std::size_t materialStride_ = sizeof(float) * 12;
    std::vector<unsigned char> materialBytes_;
    std::int64_t boundMaterial_ = -1;  // whose range is at the block's binding
    const GlShader* paramHintsOf_ = nullptr;  // applyParams' guesses, per parameter of this program
    std::vector<std::uint32_t> paramHints_;
    std::uint32_t identitySlot_ = 0;  // an identity matrix in the instance buffer, for merged groups
    unsigned particleVao_ = 0, particleQuad_ = 0, particleBuffer_ = 0;
    unsigned shadowFbo_ = 0, shadowTexture_ = 0;
    int shadowSize_ = 2048;
    bool shadowSizeChosen_ = false;
    int shadowAllocated_ = 0;
    ShadowCache shadowCache_;
    bool batching_ = true;
    bool variants_ = true;
    std::int64_t frame_ = 0;
    std::vector<Vec4> jointRows_;
    std::vector<Bounds> cullBounds_;  // per item, for the current camera
};

}  // namespace quorvel
