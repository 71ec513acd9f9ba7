/*
 * Draws a render list with OpenGL, one camera after another in depth order. Static groups and
 * material blocks are refreshed once per frame; each camera then gets its culling boxes, a shadow
 * map if a light asks for one, and a batch plan drawn as opaque, transparent, then particles. The
 * shadow pass and the view pass share the batch drawing, the culling boxes and a single instance
 * buffer, so a plan's matrices must be uploaded right before that plan is drawn. Programs are
 * looked up by shader name and cached, with fallbacks for names that fail to load. A GL context
 * must be current throughout, and init must succeed before anything is drawn.
 */
#include "platform/gfx/gl/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/gfx/SkinnedMesh.h"
#include "platform/gfx/gl/MaterialBlock.h"

namespace quorvel {
namespace {
// Lights past the eighth in the list are ignored, for shading and for choosing the shadow light
// alike.
constexpr int kMaxLights = 8;
constexpr float kShadowDistance = 60;  // metres in front of the camera that receive shadows

// With a buffer bound, GL reads its pointer arguments as byte offsets into that buffer; this makes
// such a pointer.
void* offset(std::size_t bytes) { return reinterpret_cast<void*>(bytes); }

// Light i's uniform names, built once rather than per program switch.
struct LightUniforms {
    std::string kind, position, direction, colour, range, cosCone;
};
// The table is filled on the first call and reused after that; i must be below kMaxLights. Entry 2
// holds "uLightPos[2]" and its siblings.
const LightUniforms& lightUniforms(int i) {
    static const auto names = [] {
        std::array<LightUniforms, kMaxLights> all;
        for (int j = 0; j < kMaxLights; ++j) {
            const std::string n = "[" + std::to_string(j) + "]";
            all[static_cast<std::size_t>(j)] = {"uLightKind" + n,  "uLightPos" + n,   "uLightDir" + n,
                                                "uLightColour" + n, "uLightRange" + n, "uLightCosCone" + n};
        }
        return all;
    }();
    return names[static_cast<std::size_t>(i)];
}

// Uploaded as raw bytes, so the member order must match vertex attributes 1 and 2 set up in init
// and again in drawParticles: centre in xyz and size in w, then the colour 16 bytes later.
struct ParticleInstance {
    Vec4 centreSize;
    Vec4 colour;
};
}  // namespace

// What stays the same for all batches of one pass. The shadow pass fills in just the bend and the
// shadow flag, since applyFrame returns before it reads the rest. A shadowLight of -1 means that
// no light has a map.
struct GlRenderer::Pass {
    Mat4 lightViewProj{1};
    int shadowLight = -1;
    Vec3 cameraPos{0};
    BendFrame bend;  // the viewing camera's, in the shadow pass too: casters bend as they are seen
    bool shadow = false;
    ShaderFeatures features;  // the scene's part: lights, shadow map, fog
    float reflection = 1;
};

GlRenderer::GlRenderer() = default;

// Deletes GL objects, so the context that made them must still be current.
GlRenderer::~GlRenderer() {
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &materialBuffer_);
    glDeleteBuffers(1, &particleQuad_);
    glDeleteBuffers(1, &particleBuffer_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTexture_);
}

bool GlRenderer::init(const std::string& shaderDir, std::string& error) {
    shaderDir_ = shaderDir;
    // A size chosen beforehand is kept; otherwise the driver's renderer name decides.
    if (!shadowSizeChosen_)
        if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) shadowSize_ = shadowMapSizeFor(name);
    // The fallback inside programsFor is standard_ itself, which is still unset here, so a
    // Standard shader that fails to load comes back as null and stops init. The cause has been
    // logged by then.
    standard_ = programsFor("Standard");
    if (!standard_) return error = "renderer: the Standard shader is not usable (see above)", false;
    if (!shadowShader_.load(shaderDir, "Shadow", error)) return false;
    if (!particleShader_.load(shaderDir, "Particle", error)) return false;
    glGenBuffers(1, &instanceBuffer_);
    glGenBuffers(1, &materialBuffer_);
    GLint align = 0;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
    const auto a = static_cast<std::size_t>(std::max(align, 1));
    // Rounds the block size up to the driver's alignment, because glBindBufferRange rejects
    // offsets that are not multiples of it. With an alignment of 256, a block of 300 bytes takes
    // 512. The alignment is at least 1, which keeps the division valid.
    materialStride_ = (sizeof(MaterialBlockData) + a - 1) / a * a;

    // Four corners of a quad one unit across, in triangle strip order: bottom left, bottom right,
    // top left, top right. Particles are instances of this quad.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &particleVao_);
    glBindVertexArray(particleVao_);
    glGenBuffers(1, &particleQuad_);
    glBindBuffer(GL_ARRAY_BUFFER, particleQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &particleBuffer_);
    // glVertexAttribPointer records the buffer bound at the time of the call, so the particle
    // buffer has to be bound before attributes 1 and 2 are described. A divisor of 1 advances them
    // once per particle instead of once per corner.
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), offset(0));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), offset(sizeof(Vec4)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);

    // Only the names are made here; renderShadowMap gives the texture its storage once the first
    // map is needed or the size changes.
    glGenFramebuffers(1, &shadowFbo_);
    glGenTextures(1, &shadowTexture_);
    return true;
}

// A shader that moves vertices brings its own depth pass, <Name>Shadow.vert (with Shadow.frag);
// the others share Shadow.
GlShader* GlRenderer::shadowShaderFor(const std::string& name) {
    auto it = shadowShaders_.find(name);
    if (it != shadowShaders_.end()) return it->second ? it->second.get() : &shadowShader_;
    std::unique_ptr<GlShader> shader;
    if (GlShader::exists(shaderDir_, name + "Shadow.vert")) {
        shader = std::make_unique<GlShader>();
        std::string error;
        if (!shader->load(shaderDir_, name + "Shadow", "Shadow", error)) {
            logError("renderer: shadow shader '", name, "Shadow': ", error, "; cast unbent");
            shader.reset();
        }
    }
    // A null entry is stored too. It means "use the shared shader", so a missing or broken file is
    // looked up and logged once, not for each batch.
    auto& slot = shadowShaders_[name];
    slot = std::move(shader);
    return slot ? slot.get() : &shadowShader_;
}

// Returns the programs cached under this name, loading them on first use. A failed load leaves a
// null entry, so later calls return Standard without trying the files or logging again. The result
// is owned by the cache.
GlShaderVariants* GlRenderer::programsFor(const std::string& name) {
    auto it = shaders_.find(name);
    if (it != shaders_.end()) return it->second ? it->second.get() : standard_;
    auto shader = std::make_unique<GlShaderVariants>();
    std::string error;
    if (!shader->load(shaderDir_, name, error)) {
        logError("renderer: shader '", name, "': ", error, "; drawn with Standard");
        shaders_.emplace(name, nullptr);
        return standard_;
    }
    return shaders_.emplace(name, std::move(shader)).first->second.get();
}

// With variants switched off the full program is used whatever the features are.
GlShader* GlRenderer::shaderFor(const std::string& name, const ShaderFeatures& features) {
    GlShaderVariants* programs = programsFor(name);
    return variants_ ? programs->get(features) : programs->full();
}

std::size_t GlRenderer::shaderVariantsBuilt() const {
    std::size_t n = 0;
    for (const auto& [name, programs] : shaders_)
        if (programs) n += programs->variantCount();
    return n;
}

// What the scene (the pass) and the material use; a variant holds just that.
ShaderFeatures GlRenderer::featuresOf(const Pass& pass, const DrawMaterial& m, bool skinned) const {
    ShaderFeatures f = pass.features;
    f.texture = !m.texturePath.empty() || m.textureBytes;
    f.cutout = m.alphaCutoff > 0;
    f.skin = skinned;
    // A material that lists no glossiness counts as 0. Specular is then left out of the variant,
    // as it is when the scene's reflection intensity is 0.
    float gloss = 0;
    for (const auto& [name, value] : m.floats)
        if (name == "_Glossiness") gloss = value;
    f.specular = gloss > 0 && pass.reflection != 0;
    return f;
}

RenderStats GlRenderer::draw(const RenderList& list, int width, int height) {
    RenderStats stats;
    ++frame_;
    // The frame number has already advanced at this point, but nothing is uploaded or drawn for an
    // empty target.
    if (width <= 0 || height <= 0 || !standard_) return stats;  // minimised
    // Must run before any plan is made, because the plans of both passes read the merged groups.
    // With batching off the groups are cleared.
    if (batching_)
        statics_.update(list);
    else
        statics_.clear();
    std::vector<const DrawCamera*> cameras;
    for (const DrawCamera& c : list.cameras) cameras.push_back(&c);
    // Lower depths draw first, so later cameras paint over them. The sort is stable: cameras of
    // equal depth keep their list order.
    std::stable_sort(cameras.begin(), cameras.end(), [](auto* a, auto* b) { return a->depth < b->depth; });
    uploadMaterialBlocks(list);
    glEnable(GL_SCISSOR_TEST);
    for (const DrawCamera* c : cameras) drawCamera(list, *c, width, height, stats);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glBindVertexArray(0);
    if (frame_ % 120 == 0) meshes_.evict(frame_);
    return stats;
}

void GlRenderer::drawCamera(const RenderList& list, const DrawCamera& camera, int width, int height,
                            RenderStats& stats) {
    const Vec4 vp = glm::clamp(camera.viewport, Vec4(0), Vec4(1));
    // Edges are rounded to whole pixels and the size is cut at the target's border. On a target
    // 1001 wide, a left half gets x 0 and width 501; a right half starts at 501 and its rounded
    // width of 501 is cut to 500, so the two meet without overlapping.
    const int x = static_cast<int>(std::lround(vp.x * static_cast<float>(width)));
    const int y = static_cast<int>(std::lround(vp.y * static_cast<float>(height)));
    const int w = std::min(width - x, static_cast<int>(std::lround(vp.z * static_cast<float>(width))));
    const int h = std::min(height - y, static_cast<int>(std::lround(vp.w * static_cast<float>(height))));
    if (w <= 0 || h <= 0) return;
    const float aspect = static_cast<float>(w) / static_cast<float>(h);

    Pass pass;
    pass.cameraPos = camera.position;
    pass.bend = bendFrameOf(camera.position, camera.rotation);
    // Has to come before the shadow pass, which culls by the same boxes.
    cullingBounds(list, pass.bend);
    GLint target = 0;
    // The shadow pass binds its own framebuffer, so the caller's target is remembered here and
    // bound again afterwards; it need not be the default one.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    for (std::size_t i = 0; i < list.lights.size() && i < kMaxLights; ++i)
        if (list.lights[i].kind == DrawLightKind::Directional && list.lights[i].shadows) {
            if (renderShadowMap(list, camera, aspect, pass.lightViewProj, stats))
                pass.shadowLight = static_cast<int>(i);
            // Just the first directional light with shadows is tried. If its map cannot be made,
            // shadowLight stays -1 and the camera is drawn without shadows.
            break;
        }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    pass.features.lights = static_cast<int>(std::min<std::size_t>(list.lights.size(), kMaxLights));
    pass.features.shadowLight = pass.shadowLight;
    for (int i = 0; i < pass.features.lights; ++i) {
        const DrawLightKind kind = list.lights[static_cast<std::size_t>(i)].kind;
        // A spot light sets both flags, a point light only the first, and a scene with directional
        // lights alone sets neither.
        pass.features.pointLights |= kind != DrawLightKind::Directional;
        pass.features.spotLights |= kind == DrawLightKind::Spot;
    }
    pass.features.fog = list.environment.fog;
    pass.reflection = list.environment.reflection;

    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    // glClear obeys the depth mask, so depth writes must be on before the clear below.
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    // A scissored clear is drawn pixel by pixel on software rasterisers; a camera on the
    // whole target clears it whole.
    const bool whole = x == 0 && y == 0 && w == width && h == height;
    if (whole) glDisable(GL_SCISSOR_TEST);
    if (camera.clearColour) {
        glClearColor(camera.background.r, camera.background.g, camera.background.b, camera.background.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        // Keeps the colours already in the target, so this camera draws over what is there, while
        // its depth starts fresh.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    if (whole) glEnable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // primitives and files may wind either way

    const Mat4 viewProj = projectionMatrix(camera, aspect) * viewMatrix(camera);
    BatchOptions options;
    options.batching = batching_;
    options.itemBounds = cullBounds_.data();
    const BatchPlan plan = planBatches(list, Frustum(viewProj), camera.position, options, &statics_);
    stats.culled += static_cast<int>(plan.culled);
    uploadInstances(list, plan);
    // The plan puts opaque batches first, so one index splits it. Without transparent batches the
    // index equals the batch count and the second drawBatches call does nothing.
    const auto firstTransparent = static_cast<std::size_t>(
        std::find_if(plan.batches.begin(), plan.batches.end(), [](const Batch& b) { return b.transparent; }) -
        plan.batches.begin());

    glDisable(GL_BLEND);
    drawBatches(list, plan, 0, firstTransparent, viewProj, pass, stats);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still tested against the opaque depth but do not write their own, so
    // they cannot hide blended ones drawn after them. Particles come after all transparent
    // batches, under the same state.
    glDepthMask(GL_FALSE);
    drawBatches(list, plan, firstTransparent, plan.batches.size(), viewProj, pass, stats);
    drawParticles(list, camera, viewProj, stats);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Makes the shadow texture hold the depth of the first shadowing directional light around this
// camera and gives back the matrix that maps world points into it. False means that there is no
// usable map. When it draws, it leaves its own framebuffer and viewport bound, which drawCamera
// then replaces.
bool GlRenderer::renderShadowMap(const RenderList& list, const DrawCamera& camera, float aspect, Mat4& lightViewProj,
                                 RenderStats& stats) {
    (void)aspect;
    const DrawLight* sun = nullptr;
    for (const DrawLight& l : list.lights)
        if (l.kind == DrawLightKind::Directional && l.shadows) {
            sun = &l;
            break;
        }
    // A direction of almost zero length cannot be normalised below.
    if (!sun || glm::length(sun->direction) < 1e-6f) return false;
    if (shadowAllocated_ != shadowSize_) {
        // New storage has no drawn contents, so a cached map must not be taken as current any
        // more.
        shadowCache_.invalidate();
        glBindTexture(GL_TEXTURE_2D, shadowTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Sampling returns the result of comparing a reference depth with the stored one, not the
        // depth itself. With linear filtering the driver may blend the results of neighbouring
        // texels, which softens edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
        // The framebuffer has a depth attachment and no colour, so both the draw and the read
        // buffer are set to none.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            logError("renderer: shadow map framebuffer incomplete; shadows off");
            shadowAllocated_ = -1;
        } else {
            shadowAllocated_ = shadowSize_;
        }
    }
    if (shadowAllocated_ <= 0) return false;

    // A square around the part of the view near the camera.
    const float radius = std::min(camera.farPlane, kShadowDistance) * 0.5f;
    const Vec3 forward = camera.rotation * kForward;
    Vec3 centre = camera.position + forward * radius;
    const Vec3 dir = glm::normalize(sun->direction);
    // An up vector nearly parallel to the light would leave the look-at matrix without a defined
    // sideways axis, so a light pointing almost straight down or up uses forward instead.
    const Vec3 up = std::abs(dir.y) > 0.99f ? kForward : kUp;
    const float depth = radius * 6;
    // The square moves in whole texels across the light's view: a camera that moves a little
    // neither makes shadow edges crawl nor needs a new map.
    {
        // This view sits at the world origin and depends on the light alone, so its texel grid
        // stays put while the camera moves. With a radius of 30 and a map 2000 wide a texel is
        // 0.03 metres, and a centre at 1.00 snaps to 0.99. Depth is snapped as well, or moving
        // along the light would still change the matrix.
        const Mat4 aim = glm::lookAtLH(Vec3(0), dir, up);
        const float texel = 2 * radius / static_cast<float>(shadowSize_);
        Vec4 local = aim * Vec4(centre, 1);
        local.x = std::round(local.x / texel) * texel;
        local.y = std::round(local.y / texel) * texel;
        local.z = std::round(local.z / texel) * texel;
        centre = Vec3(glm::inverse(aim) * local);
    }
    // The eye stands half the depth range back from the centre, so casters between the light and
    // the square are caught too. For a radius of 30 the range is 180 metres, 90 on either side of
    // the centre.
    const Mat4 view = glm::lookAtLH(centre - dir * depth * 0.5f, centre, up);
    lightViewProj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.01f, depth) * view;
    const BendFrame bend = bendFrameOf(camera.position, camera.rotation);
    // The matrix is already written at this point because the caller needs it to sample a reused
    // map as well.
    if (shadowCache_.current(list, lightViewProj, shadowSize_, bend)) return true;
    ++stats.shadowMapsDrawn;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    // The scissor box belongs to the window's viewport and would clip both the clear and the
    // drawing of the map. It is switched on again at the end, as draw expects.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the light, steeper surfaces further, so that lit
    // surfaces do not shadow themselves in speckles.
    glPolygonOffset(2.f, 4.f);
    BatchOptions options;
    options.batching = batching_;
    options.shadowCastersOnly = true;
    options.skipTransparent = true;
    Pass pass;
    pass.shadow = true;
    pass.bend = bend;
    options.itemBounds = cullBounds_.data();
    const BatchPlan plan = planBatches(list, Frustum(lightViewProj), centre, options, &statics_);
    uploadInstances(list, plan);
    const int before = stats.drawCalls;
    drawBatches(list, plan, 0, plan.batches.size(), lightViewProj, pass, stats);
    // Shadow calls are also part of drawCalls; this counts their share.
    stats.shadowDrawCalls += stats.drawCalls - before;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_SCISSOR_TEST);
    return true;
}

// Once per camera, for its view and its shadow pass alike: a bending material's items are culled
// by the box that holds all of their bent points.
void GlRenderer::cullingBounds(const RenderList& list, const BendFrame& frame) {
    // Entries run parallel to the item list, since the plans look boxes up by item index. An item
    // whose material index is out of range keeps its plain world box.
    cullBounds_.resize(list.items.size());
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& d = list.items[i];
        const bool bent = d.material < list.materials.size() && list.materials[d.material].bend.any();
        cullBounds_[i] = bent ? bentBounds(list.materials[d.material].bend, frame, d.worldBounds) : d.worldBounds;
    }
}

// Writes the model matrices in plan order, so a batch's first instance is also its slot in the
// buffer. One identity matrix follows them for merged groups: with 5 instances it is slot 5. Each
// upload replaces the contents, so a plan has to be drawn before the next one is uploaded.
void GlRenderer::uploadInstances(const RenderList& list, const BatchPlan& plan) {
    std::vector<Mat4> matrices;
    matrices.reserve(plan.instances.size());
    for (std::uint32_t i : plan.instances) matrices.push_back(list.items[i].model);
    identitySlot_ = static_cast<std::uint32_t>(matrices.size());
    matrices.emplace_back(1.f);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(matrices.size() * sizeof(Mat4)), matrices.data(),
                 GL_STREAM_DRAW);
}

// Sets what is the same for all draws of a pass. Uniforms belong to a program, so this runs after
// each program switch. Skinning is turned off here, which matches the state drawBatches assumes
// after a switch.
void GlRenderer::applyFrame(GlShader& shader, const RenderList& list, const Mat4& viewProj, const Pass& pass) {
    shader.set("uViewProj", viewProj);
    shader.set("uSkinned", 0);
    shader.set("uBendOrigin", pass.bend.origin);
    shader.set("uBendAhead", pass.bend.ahead);
    shader.set("uBendRight", pass.bend.right);
    if (pass.shadow) return;
    const DrawEnvironment& env = list.environment;
    shader.set("uLightViewProj", pass.lightViewProj);
    shader.set("uCameraPos", pass.cameraPos);
    shader.set("uAmbient", Vec3(env.ambient));
    shader.set("uReflection", env.reflection);
    shader.set("uFog", Vec4(env.fog ? 1.f : 0.f, env.fogStart, env.fogEnd, 0));
    shader.set("uFogColour", Vec3(env.fogColour));
    shader.set("uMainTex", 0);
    shader.set("uShadowMap", 1);
    shader.set("uShadowLight", pass.shadowLight);
    const int count = static_cast<int>(std::min<std::size_t>(list.lights.size(), kMaxLights));
    shader.set("uLightCount", count);
    for (int i = 0; i < count; ++i) {
        const DrawLight& l = list.lights[static_cast<std::size_t>(i)];
        const LightUniforms& n = lightUniforms(i);
        shader.set(n.kind, static_cast<int>(l.kind));
        shader.set(n.position, l.position);
        const float len = glm::length(l.direction);
        // The shader gets a unit direction; one too short to normalise becomes forward, which
        // avoids dividing by zero.
        shader.set(n.direction, len > 1e-6f ? l.direction / len : kForward);
        shader.set(n.colour, Vec3(l.colour) * l.intensity);
        shader.set(n.range, std::max(l.range, 1e-3f));
        // The spot angle spans the whole cone, so its half is used: 60 degrees gives cos 30, about
        // 0.87. The limit of 179 keeps the half angle below 90 and the cosine above 0.
        shader.set(n.cosCone, std::cos(glm::radians(std::clamp(l.spotAngle, 0.f, 179.f) * 0.5f)));
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowAllocated_ > 0 ? shadowTexture_ : 0);
    glActiveTexture(GL_TEXTURE0);
}

// Every material's block, whether a lit shader draws it or not: one upload, and the
// binding point (shared by all programs) then only moves between ranges.
void GlRenderer::uploadMaterialBlocks(const RenderList& list) {
    // Holds at least one block, so the buffer is not empty when the list has no materials. Zero
    // filling also gives the padding between blocks a defined value.
    materialBytes_.assign(std::max<std::size_t>(list.materials.size(), 1) * materialStride_, 0);
    for (std::size_t i = 0; i < list.materials.size(); ++i) {
        const MaterialBlockData d = materialBlockOf(list.materials[i]);
        std::memcpy(materialBytes_.data() + i * materialStride_, &d, sizeof d);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, materialBuffer_);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(materialBytes_.size()), materialBytes_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    // Indices refer to this frame's list from here on, so the binding remembered from the last
    // frame must not be matched against them.
    boundMaterial_ = -1;
}

void GlRenderer::applyMaterial(GlShader& shader, const RenderList& list, std::uint32_t index) {
    const DrawMaterial& m = list.materials[index];
    if (shader.hasMaterialBlock()) {
        // The binding point outlives program switches, so the range is bound again only when the
        // material changes, even if the shader did.
        if (boundMaterial_ != index) {
            glBindBufferRange(GL_UNIFORM_BUFFER, kMaterialBlockBinding, materialBuffer_,
                              static_cast<GLintptr>(index * materialStride_), sizeof(MaterialBlockData));
            boundMaterial_ = index;
        }
    } else {
        shader.set("uColour", Vec4(m.colour));
        shader.set("uMainTexST", Vec4(m.textureScale, m.textureOffset));
        shader.set("uAlphaCutoff", m.alphaCutoff);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures_.get(m.texturePath, m.textureBytes.get()));
    applyParams(shader, m);
}

namespace {
// The value named `name` in `values`, or null. Materials of one program mostly list their
// values in the same order (by name): `hint`, where the previous one had it, is tried first
// and then holds where this one has it.
template <class T>
const T* namedValue(const std::vector<std::pair<std::string, T>>& values, const std::string& name, std::uint32_t& hint) {
    const std::size_t n = values.size();
    if (hint < n && values[hint].first == name) return &values[hint].second;
    for (std::size_t i = n; i-- > 0;)
        if (values[i].first == name) {
            // Kept by the caller for the next material; a name that is not found leaves the hint
            // as it was.
            hint = static_cast<std::uint32_t>(i);
            return &values[i].second;
        }
    return nullptr;
}
}  // namespace

void GlRenderer::applyParams(GlShader& shader, const DrawMaterial& m) {
    const auto& params = shader.materialParams();
    // Hints are positions for one shader's parameter list, so another shader starts over from 0.
    if (paramHintsOf_ != &shader) {
        paramHintsOf_ = &shader;
        paramHints_.assign(params.size(), 0);
    }
    for (std::size_t k = 0; k < params.size(); ++k) {
        const GlShader::Param& p = params[k];
        if (p.isVector) {
            const Vec4* v = namedValue(m.vectors, p.name, paramHints_[k]);
            // A parameter the material does not list is set to 0; otherwise the program would keep
            // the previous material's value.
            shader.set(p, v ? *v : Vec4(0));
        } else {
            const float* v = namedValue(m.floats, p.name, paramHints_[k]);
            shader.set(p, v ? *v : 0.f);
        }
    }
}

// The palette as three rows per joint (the affine part), which keeps 64 joints inside the
// 256 vertex uniform vectors every GLES 3 device has.
void GlRenderer::applySkin(GlShader& shader, std::span<const Mat4> palette) {
    const int rows = shader.location("uJointRows");
    // A rigid item, or a shader without the joint array, is drawn unskinned. Switching skinning
    // off matters because the program may still hold the last item's palette.
    if (palette.empty() || rows < 0) {
        shader.set("uSkinned", 0);
        return;
    }
    const std::size_t count = std::min(palette.size(), kMaxSkinJoints);
    jointRows_.resize(count * 3);
    // glm stores columns, so row r collects element r of each of the four columns. The dropped
    // last row is 0, 0, 0, 1 for affine matrices. 64 joints take 192 vectors.
    for (std::size_t j = 0; j < count; ++j)
        for (int r = 0; r < 3; ++r)
            jointRows_[j * 3 + static_cast<std::size_t>(r)] = Vec4(palette[j][0][r], palette[j][1][r], palette[j][2][r], palette[j][3][r]);
    glUniform4fv(rows, static_cast<GLsizei>(jointRows_.size()), &jointRows_[0].x);
    shader.set("uSkinned", 1);
}

// Draws batches from up to but not including to, for either pass. State already set is tracked and
// not sent again, and a program switch resets that tracking because uniforms are kept per program.
// The plan's matrices must be in the instance buffer.
void GlRenderer::drawBatches(const RenderList& list, const BatchPlan& plan, std::size_t from, std::size_t to,
                             const Mat4& viewProj, const Pass& pass, RenderStats& stats) {
    const bool forced = pass.shadow;
    GlShader* current = nullptr;
    // Wider than a material index and signed, so -1 matches no batch and forces the first material
    // to be applied.
    std::int64_t currentMaterial = -1;
    bool skinnedSet = false;  // the current shader holds a palette
    const Mat4* uploaded = nullptr;  // which one
    for (std::size_t b = from; b < to; ++b) {
        const Batch& batch = plan.batches[b];
        const DrawMaterial& material = list.materials[batch.material];
        const bool isGroup = batch.group >= 0;
        // A group has no entry in the instance list, so its first must not be used to look up an
        // item; groups are drawn without a palette.
        const std::span<const Mat4> palette = isGroup ? std::span<const Mat4>() : list.items[plan.instances[batch.first]].palette;
        GlShader* shader = forced ? shadowShaderFor(material.shader)
                                  : shaderFor(material.shader, featuresOf(pass, material, !palette.empty()));
        if (shader != current) {
            current = shader;
            shader->use();
            applyFrame(*shader, list, viewProj, pass);
            currentMaterial = -1;
            skinnedSet = false;
            uploaded = nullptr;
        }
        // Unbatched drawing sets the material for every call, as separate draws would.
        if (!batching_ || currentMaterial != batch.material) {
            // The shadow pass needs only what moves vertices (a bending shader's parameters).
            if (!forced)
                applyMaterial(*shader, list, batch.material);
            else if (!shader->materialParams().empty())
                applyParams(*shader, material);
            currentMaterial = batch.material;
        }
        // A renderer's sub-meshes share one palette: it is uploaded once for the run of them.
        if ((!palette.empty() && palette.data() != uploaded) || (palette.empty() && skinnedSet)) {
            applySkin(*shader, palette);
            skinnedSet = !palette.empty();
            uploaded = palette.data();
        }
        const GlMesh* mesh = isGroup ? meshes_.get(statics_.active()[static_cast<std::size_t>(batch.group)]->mesh(),
                                                   instanceBuffer_, frame_)
                                     : meshes_.get(list.meshes[batch.mesh], instanceBuffer_, frame_);
        if (!mesh) continue;
        glBindVertexArray(mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        // The matrix attributes are pointed at the batch's first slot, one vec4 per column in
        // locations 3 to 6, so that instance 0 reads the right matrix. A batch starting at slot 10
        // begins 640 bytes in. A group reads the identity, so its vertices get no further
        // transform.
        const std::uint32_t slot = isGroup ? identitySlot_ : batch.first;
        for (unsigned col = 0; col < 4; ++col)
            glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                                  offset(slot * sizeof(Mat4) + col * sizeof(Vec4)));
        std::uint32_t drawn = batch.indexCount;
        if (isGroup) {
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                                    offset(batch.firstIndex * sizeof(std::uint32_t)), 1);
        } else {
            // A sub-mesh's range, clamped to what the GPU copy holds.
            const auto total = static_cast<std::uint32_t>(mesh->indexCount);
            const std::uint32_t first = std::min(batch.firstIndex, total);
            // Count and first both 0 mean the whole mesh. Otherwise the range is cut at the end:
            // with 300 indices, first 240 and count 120 draw 60, and a start past the end draws
            // nothing.
            const std::uint32_t count =
                batch.indexCount == 0 && batch.firstIndex == 0 ? total : std::min(batch.indexCount, total - first);
            if (count == 0) continue;
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                                    offset(first * sizeof(std::uint32_t)), static_cast<GLsizei>(batch.count));
            drawn = count * batch.count;
        }
        ++stats.drawCalls;
        // Triangles of the shadow pass are counted here too, while instances and merged items
        // below count for the view pass alone.
        stats.triangles += drawn / 3;
        if (!forced) {
            stats.instances += static_cast<int>(batch.count);
            if (isGroup) stats.merged += static_cast<int>(batch.count);
        }
    }
}

void GlRenderer::drawParticles(const RenderList& list, const DrawCamera& camera, const Mat4& viewProj,
                               RenderStats& stats) {
    if (list.particles.empty()) return;
    const Vec3 eye = camera.position;
    std::vector<std::uint32_t> order;
    for (std::uint32_t i = 0; i < list.particles.size(); ++i)
        if (list.particles[i].material < list.materials.size()) order.push_back(i);
    // Furthest first, as blending needs. Squared distances give the same order without a square
    // root, and particles at equal distance keep their list order.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Vec3 da = list.particles[a].position - eye, db = list.particles[b].position - eye;
        return glm::dot(da, da) > glm::dot(db, db);
    });
    // Filled in sorted order, so each run of one material is a contiguous stretch of the buffer.
    std::vector<ParticleInstance> data;
    data.reserve(order.size());
    for (std::uint32_t i : order) {
        const DrawParticle& p = list.particles[i];
        data.push_back({Vec4(p.position, p.size), p.colour});
    }
    particleShader_.use();
    particleShader_.set("uViewProj", viewProj);
    particleShader_.set("uCameraRight", camera.rotation * kRight);
    particleShader_.set("uCameraUp", camera.rotation * kUp);
    particleShader_.set("uMainTex", 0);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(ParticleInstance)), data.data(),
                 GL_STREAM_DRAW);
    // Runs of one material, back to front.
    for (std::size_t start = 0; start < order.size();) {
        // Only neighbours in the sorted order share a call. Materials A, A, B, A take three calls,
        // since moving the last A forward would break the back-to-front order.
        const std::uint32_t mat = list.particles[order[start]].material;
        std::size_t end = start + 1;
        while (end < order.size() && list.particles[order[end]].material == mat) ++end;
        const DrawMaterial& m = list.materials[mat];
        particleShader_.set("uColour", Vec4(m.colour));
        particleShader_.set("uRound", m.texturePath.empty() ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures_.get(m.texturePath));
        // Moves both instance attributes to the start of this run; a run starting at particle 3
        // begins 96 bytes in. The particle buffer must still be bound here.
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              offset(start * sizeof(ParticleInstance)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              offset(start * sizeof(ParticleInstance) + sizeof(Vec4)));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(end - start));
        ++stats.drawCalls;
        stats.particles += static_cast<int>(end - start);
        start = end;
    }
}

}  // namespace quorvel
