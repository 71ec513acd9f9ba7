/*
 * Picks the shadow map's size from the renderer string and flattens what a shadow pass depends on
 * into one byte string. ShadowCache::current has shadowState fill its spare buffer, then compares
 * that with the bytes kept from the last drawn map. Casters are written in list order, so
 * reordering them normally changes the state too.
 */
#include "platform/gfx/gl/ShadowCache.h"

#include <algorithm>
#include <cctype>
#include <type_traits>
#include <string>

namespace quorvel {
namespace {

constexpr int kGpuShadowSize = 2048;
constexpr int kSoftwareShadowSize = 1024;

// Appends values as their bytes.
struct State {
    std::vector<std::byte>& out;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::byte*>(p);
        out.insert(out.end(), b, b + n);
    }
    template <class T>
    void value(const T& v) {
        // Padding bytes are indeterminate and could make equal states differ, so padded structs
        // are refused. Floats need naming because 0.0 and -0.0 are equal with different bytes,
        // which fails the first trait.
        static_assert(std::has_unique_object_representations_v<T> || std::is_floating_point_v<T> ||
                      std::is_same_v<T, Mat4> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3>);
        bytes(&v, sizeof v);
    }
};

}  // namespace

bool isSoftwareRasteriser(std::string_view glRenderer) {
    std::string name(glRenderer);
    // Taking unsigned char matters: std::tolower is undefined for negative values other than EOF.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader", "lavapipe"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

int shadowMapSizeFor(std::string_view glRenderer) {
    return isSoftwareRasteriser(glRenderer) ? kSoftwareShadowSize : kGpuShadowSize;
}

void shadowState(const RenderList& list, const Mat4& lightViewProj, int mapSize, const BendFrame& bend,
                 std::vector<std::byte>& out) {
    out.clear();
    State d{out};
    d.value(mapSize);
    d.value(lightViewProj);
    bool bent = false;
    for (const DrawItem& item : list.items) {
        if (!item.castShadows) continue;
        if (item.mesh < list.meshes.size()) {
            const DrawMesh& mesh = list.meshes[item.mesh];
            d.value(mesh.key);
            d.value(mesh.version);
            // Only the address and counts stand for the geometry, so an edit in place shows up
            // through the version alone.
            d.value(mesh.positions.data());
            d.value(mesh.positions.size());
            d.value(mesh.indices.size());
        }
        d.value(item.model);
        d.value(item.firstIndex);
        d.value(item.indexCount);
        // A skinned caster poses every frame it plays.
        d.value(item.palette.size());
        if (!item.palette.empty()) d.bytes(item.palette.data(), item.palette.size_bytes());
        if (item.material < list.materials.size()) {
            const VertexBend& b = list.materials[item.material].bend;
            d.value(b.ahead);
            d.value(b.side);
            d.value(b.lean);
            bent = bent || b.any();
        }
    }
    // Written unconditionally, a moving camera would force redraws even when no caster bends.
    if (bent) {
        d.value(bend.origin);
        d.value(bend.ahead);
        d.value(bend.right);
    }
}

}  // namespace quorvel
