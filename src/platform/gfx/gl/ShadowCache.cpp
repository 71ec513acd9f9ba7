/*
 * Picks the shadow map's size from the GL renderer's name, and condenses what a shadow pass would
 * draw into one 64-bit number. ShadowCache::current() compares that number with the last one to
 * tell whether the map can be kept. Addresses go into it, so it means nothing outside the running
 * process.
 */
#include "platform/gfx/gl/ShadowCache.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

namespace quorvel {
namespace {

constexpr int kGpuShadowSize = 2048;
constexpr int kSoftwareShadowSize = 1024;

struct Digest {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void value(const T& v) {
        // Hashes the raw bytes, so a type with padding must not come here: equal values could then
        // differ.
        bytes(&v, sizeof v);
    }
    // Compares bits, not numbers: 0 and -0 differ, which costs a needless redraw at most.
    void matrix(const Mat4& m) {
        std::array<float, 16> f;
        std::memcpy(f.data(), &m[0][0], sizeof f);
        bytes(f.data(), sizeof f);
    }
};

}  // namespace

bool isSoftwareRasteriser(std::string_view glRenderer) {
    std::string name(glRenderer);
    // Through unsigned char, because tolower is undefined for negative values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader", "lavapipe"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

int shadowMapSizeFor(std::string_view glRenderer) {
    return isSoftwareRasteriser(glRenderer) ? kSoftwareShadowSize : kGpuShadowSize;
}

std::uint64_t shadowDigest(const RenderList& list, const Mat4& lightViewProj, int mapSize) {
    Digest d;
    d.value(mapSize);
    d.matrix(lightViewProj);
    for (const DrawItem& item : list.items) {
        if (!item.castShadows) continue;
        // A caster whose mesh index is out of range still adds its matrix and index range.
        if (item.mesh < list.meshes.size()) {
            const DrawMesh& mesh = list.meshes[item.mesh];
            d.value(mesh.key);
            d.value(mesh.version);
            d.value(mesh.positions.data());
            d.value(mesh.positions.size());
            d.value(mesh.indices.size());
        }
        d.matrix(item.model);
        d.value(item.firstIndex);
        d.value(item.indexCount);
        // A skinned caster poses every frame it plays.
        for (const Mat4& joint : item.palette) d.matrix(joint);
    }
    return d.h;
}

}  // namespace quorvel
