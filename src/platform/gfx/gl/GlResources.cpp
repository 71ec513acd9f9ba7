/*
 * Keeps GPU copies of meshes and textures, built the first time they are asked for. A mesh is
 * looked up by its key, checked against the version and sizes it was built from, rebuilt if they
 * differ, and released after going unused for long enough. Textures are looked up by path and stay
 * until the cache is destroyed. Unusable input is remembered too: a mesh with bad indices as an
 * entry without a vertex array, an unreadable image as the shared white texture. Creating and
 * releasing both call GL, so the context must be current.
 */
#include "platform/gfx/gl/GlResources.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/gfx/gl/Bitmap.h"

namespace quorvel {
namespace {

// The rigid layout. Its three fields must stay at the same offsets as in SkinnedVertex, because
// get describes attributes 0 to 2 with these offsets for both.
struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

// Skinned meshes carry their joints (as floats, which every GLES 3 driver takes) and weights.
struct SkinnedVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Vec4 joints;
    Vec4 weights;
};

void* offset(std::size_t bytes) { return reinterpret_cast<void*>(bytes); }

void release(GlMesh& m) {
    // Entries remembered as unusable have no vertex array and own no buffers.
    if (!m.vao) return;
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
}

}  // namespace

GlMeshCache::~GlMeshCache() {
    for (auto& [key, m] : meshes_) release(m);
}

// Returns the GPU copy, building it if needed, or null when the mesh can't be drawn. The frame
// number is stored as its last use, which evict relies on.
const GlMesh* GlMeshCache::get(const DrawMesh& mesh, unsigned instanceBuffer, std::int64_t frame) {
    auto it = meshes_.find(mesh.key);
    // A different mesh now living at a freed one's address, or new geometry: rebuild.
    if (it != meshes_.end() && (it->second.version != mesh.version || it->second.vertexCount != mesh.positions.size() ||
                                it->second.indexCount != static_cast<int>(mesh.indices.size()))) {
        // The entry holds plain GL names, so erasing it without this would leak the objects.
        release(it->second);
        meshes_.erase(it);
        it = meshes_.end();
    }
    if (it != meshes_.end()) {
        it->second.lastUsed = frame;
        // No vertex array marks a mesh already rejected; its indices aren't scanned again while
        // version and sizes stay the same.
        return it->second.vao ? &it->second : nullptr;
    }
    GlMesh m;
    m.vertexCount = mesh.positions.size();
    m.version = mesh.version;
    m.indexCount = static_cast<int>(mesh.indices.size());
    m.lastUsed = frame;
    // Nothing is stored for an empty mesh, so it is simply tested again next time.
    if (mesh.positions.empty() || mesh.indices.empty()) return nullptr;
    // Checked before any GL object is made: an index past the end would have the GPU read outside
    // the vertex buffer.
    for (std::uint32_t i : mesh.indices)
        if (i >= mesh.positions.size()) {
            // Remembered as unusable, so the line comes once and not every frame.
            logError("renderer: mesh index ", i, " outside its ", mesh.positions.size(), " vertices; not drawn");
            meshes_.emplace(mesh.key, m);
            return nullptr;
        }
    // Skinning needs joints and weights for each vertex; if the counts differ, the mesh is built
    // as rigid.
    const bool skinned = !mesh.joints.empty() && mesh.joints.size() == mesh.positions.size() &&
                         mesh.weights.size() == mesh.positions.size();
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    // Fills the fields common to both layouts. Missing normals point up and missing texture
    // coordinates are zero, so short arrays are never read past their end.
    auto fill = [&](auto& vertices) {
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            vertices[i].position = mesh.positions[i];
            vertices[i].normal = i < mesh.normals.size() ? mesh.normals[i] : kUp;
            vertices[i].uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0);
        }
    };
    std::size_t stride = sizeof(Vertex);
    if (skinned) {
        std::vector<SkinnedVertex> vertices(mesh.positions.size());
        fill(vertices);
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const JointIndices& j = mesh.joints[i];
            vertices[i].joints = Vec4(j[0], j[1], j[2], j[3]);
            vertices[i].weights = mesh.weights[i];
        }
        stride = sizeof(SkinnedVertex);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * stride), vertices.data(), GL_STATIC_DRAW);
        // Numbers 3 to 6 are taken by the instance matrix. Rigid meshes leave 7 and 8 disabled.
        glEnableVertexAttribArray(7);
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), offset(offsetof(SkinnedVertex, joints)));
        glEnableVertexAttribArray(8);
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), offset(offsetof(SkinnedVertex, weights)));
    } else {
        std::vector<Vertex> vertices(mesh.positions.size());
        fill(vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * stride), vertices.data(), GL_STATIC_DRAW);
    }
    m.skinned = skinned;
    const auto s = static_cast<GLsizei>(stride);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, offset(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, s, offset(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, s, offset(offsetof(Vertex, uv)));
    glGenBuffers(1, &m.ebo);
    // The index buffer binding is part of the vertex array's state, so it is made while the array
    // is bound and left in place.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // A matrix attribute takes four slots, one per column, each moving on once per instance. These
    // offsets start at slot 0; drawBatches points them at each batch's own slot before drawing.
    for (unsigned col = 0; col < 4; ++col) {
        glEnableVertexAttribArray(3 + col);
        glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4), offset(col * sizeof(Vec4)));
        glVertexAttribDivisor(3 + col, 1);
    }
    glBindVertexArray(0);
    return &meshes_.emplace(mesh.key, m).first->second;
}

// The limit itself still counts as used: with 10 unused frames allowed, a mesh last drawn in frame
// 100 survives frame 110 and goes at 111.
void GlMeshCache::evict(std::int64_t frame, std::int64_t unusedFrames) {
    for (auto it = meshes_.begin(); it != meshes_.end();)
        if (frame - it->second.lastUsed > unusedFrames) {
            release(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
}

GlTextureCache::~GlTextureCache() {
    // Failed paths share the white texture, so it is skipped here and deleted once below.
    for (auto& [path, id] : textures_)
        if (id != white_) glDeleteTextures(1, &id);
    if (white_) glDeleteTextures(1, &white_);
}

// Leaves the new texture bound to the active unit, so callers choose the unit first.
unsigned GlTextureCache::upload(int width, int height, const unsigned char* rgba, bool repeat) {
    unsigned id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The minifying filter reads mipmaps, and without the smaller levels the texture would be
    // incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return id;
}

unsigned GlTextureCache::white() {
    if (!white_) {
        const unsigned char px[4] = {255, 255, 255, 255};
        white_ = upload(1, 1, px, true);
    }
    return white_;
}

unsigned GlTextureCache::get(const std::string& path) { return get(path, nullptr); }

// The path is the key even when encoded bytes are given, and the bytes are read only on the first
// request for it. An empty path gives white.
unsigned GlTextureCache::get(const std::string& path, const std::vector<unsigned char>* encoded) {
    if (path.empty()) return white();
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second;
    Bitmap image;
    std::string error;
    unsigned id = 0;
    const bool decoded = encoded ? decodeImage(*encoded, path, image, error) : loadImage(path, image, error);
    if (decoded) {
        // Texture coordinates start at the bottom row; image files at the top.
        const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
        // Swaps rows from the outside in. With a height of 5, rows 0 and 4 and rows 1 and 3 change
        // places, and row 2 stays.
        for (int y = 0; y < image.height / 2; ++y)
            std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(y * stride),
                             image.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride),
                             image.rgba.begin() + static_cast<std::ptrdiff_t>((image.height - 1 - y) * stride));
        id = upload(image.width, image.height, image.rgba.data(), true);
    } else {
        logError("renderer: ", error, "; drawn white");
        id = white();
    }
    // Failures are stored as well, so a bad image is decoded and logged once per path.
    textures_.emplace(path, id);
    return id;
}

}  // namespace quorvel
