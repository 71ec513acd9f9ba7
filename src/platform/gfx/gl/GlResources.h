#pragma once
// GPU copies of meshes and textures, made on first use and kept while used.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/gl/RenderList.h"

namespace quorvel {

struct GlMesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
    std::size_t vertexCount = 0;
    std::uint64_t version = 0;
    std::int64_t lastUsed = 0;
    bool skinned = false;  // has joints and weights at locations 7 and 8
};

class GlMeshCache {
public:
    ~GlMeshCache();
    // The mesh bound to the shared instance buffer (locations 3..6 hold a mat4 per instance).
    const GlMesh* get(const DrawMesh& mesh, unsigned instanceBuffer, std::int64_t frame);
    // Frees meshes not drawn for a while (their source may be gone).
    void evict(std::int64_t frame, std::int64_t unusedFrames = 300);
    std::size_t size() const { return meshes_.size(); }

private:
    std::map<const void*, GlMesh> meshes_;
};

class GlTextureCache {
public:
    ~GlTextureCache();
    // A 1x1 white texture for "no texture" and, after one error line, for a file that cannot be read.
    unsigned get(const std::string& path);
    // An image kept in memory (from a model file), cached under `path`.
    unsigned get(const std::string& path, const std::vector<unsigned char>* encoded);
    unsigned white();
    // A texture made from RGBA pixels by code (UI images, glyph atlases are separate).
    static unsigned upload(int width, int height, const unsigned char* rgba, bool repeat);

private:
    std::map<std::string, unsigned> textures_;
    unsigned white_ = 0;
};

}  // namespace quorvel
