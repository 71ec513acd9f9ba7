/*
 * Turns a triangle list into Detour tile data by running Recast's voxel pipeline once over the
 * whole input as a single tile, and keeps such data on disk in files named after a hash of the
 * input. A caller hashes geometry and settings, tries the cache file of that hash, and on a miss
 * bakes and saves. The loader accepts a file only when its header, hash, size and content sum
 * agree. A failed bake step explains itself through `error`, while the loader just returns
 * nothing.
 */
#include "platform/nav/NavMeshBuild.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <fmt/format.h>

namespace quorvel {
namespace {
// Goes into both the input hash and the file header, so raising it changes the cache file names
// and makes the loader reject files written with the old layout.
constexpr std::uint32_t kFormat = 1;
constexpr char kMagic[4] = {'Q', 'N', 'A', 'V'};

// Stateless deleter that carries Recast's free function as a template argument. It lets the many
// early returns of the bake release whatever was allocated so far.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using Compact = std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using Contours = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using DetailMesh = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

struct Fnv {
    std::uint64_t h = 1469598103934665603ull;
    // Folds in one byte at a time, xor before multiply, so the order of the bytes matters. Several
    // calls in a row give the same hash as one call over the joined bytes.
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // Hashes the bit pattern, not the numeric value: 0.0 and -0.0 compare equal but hash
    // differently.
    void f(float v) { bytes(&v, sizeof v); }
};
}  // namespace

// Drops points that do not complete a triangle, which keeps one flag for every three points. With
// 7 points, 7 / 3 * 3 = 6 are copied and 6 / 3 = 2 flags are added.
void NavGeometry::add(const std::vector<Vec3>& triangles, bool canWalk) {
    const std::size_t n = triangles.size() / 3 * 3;
    points.insert(points.end(), triangles.begin(), triangles.begin() + static_cast<std::ptrdiff_t>(n));
    walkable.insert(walkable.end(), n / 3, canWalk);
}

std::uint64_t navInputHash(const NavGeometry& g, const NavBuildSettings& s) {
    Fnv h;
    h.bytes(&kFormat, sizeof kFormat);
    // Any setting that affects the bake has to be in this list. One left out could change without
    // changing the hash, and a stale cache file would then be loaded.
    for (float v : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight,
                    s.regionMinSize, s.regionMergeSize, s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance,
                    s.detailSampleMaxError})
        h.f(v);
    for (const Vec3& p : g.points) h.f(p.x), h.f(p.y), h.f(p.z);
    for (bool w : g.walkable) h.bytes(&w, 1);
    return h.h;
}

std::optional<std::vector<unsigned char>> bakeNavMesh(const NavGeometry& g, const NavBuildSettings& s,
                                                      std::string& error) {
    const int nt = static_cast<int>(g.triangleCount());
    if (nt == 0) return error = "no triangles to bake", std::nullopt;
    // Cell sizes are divisors below, and the form !(v > 0) also catches NaN, which a plain v <= 0
    // would let through.
    for (float v : {s.agentRadius, s.agentHeight, s.cellSize, s.cellHeight})
        if (!(std::isfinite(v) && v > 0)) return error = fmt::format("setting {} must be positive", v), std::nullopt;
    std::vector<float> verts;
    verts.reserve(g.points.size() * 3);
    for (const Vec3& p : g.points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return error = "a triangle point is not finite", std::nullopt;
        verts.insert(verts.end(), {p.x, p.y, p.z});
    }
    // The points are not shared between triangles, so the index list is simply 0, 1, 2 and so on:
    // triangle i uses vertices 3i to 3i + 2.
    std::vector<int> tris(static_cast<std::size_t>(nt) * 3);
    for (std::size_t i = 0; i < tris.size(); ++i) tris[i] = static_cast<int>(i);
    const int nv = static_cast<int>(g.points.size());

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Recast wants these limits in cells. Height and radius round up and climb rounds down, so
    // rounding never makes the agent smaller or a better climber. With the defaults, 2.0 / 0.2
    // gives 10 cells of height, 0.4 / 0.2 gives 2 of climb, and 0.5 / 0.3 = 1.67 becomes 2 of
    // radius.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    // Region sizes are given as a side length and Recast takes an area in cells, hence the square:
    // 8 becomes 64 and 20 becomes 400.
    cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    cfg.maxVertsPerPoly = 6;
    // Zero turns the extra height sampling off; sample distances under 0.9 cells count as off. The
    // default 6 gives 0.3 * 6 = 1.8 metres.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    // The grid size is computed from these bounds, so they must be filled in first.
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    Heightfield hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return error = "could not create the height field", std::nullopt;
    std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
    // Only sets the area of triangles within the slope limit and leaves the others as they are,
    // which is why the array starts at zero.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
    // Runs after the slope test to overrule it for blocking triangles. They are still rasterised
    // below, so they take up space without offering a surface.
    for (int i = 0; i < nt; ++i)
        if (!g.walkable[static_cast<std::size_t>(i)]) areas[static_cast<std::size_t>(i)] = RC_NULL_AREA;
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *hf, cfg.walkableClimb))
        return error = "could not rasterise the triangles", std::nullopt;
    // This filter can turn spans walkable again when they sit within climbing height above
    // walkable ground, such as a kerb. It has to run before the other two, which only take
    // walkability away, or it would undo part of their work.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    Compact chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
        return error = "could not build the compact height field", std::nullopt;
    // The compact field replaces the height field for the remaining steps, so its memory can go
    // before they allocate their own. The compact field itself must stay until the detail mesh has
    // sampled heights from it.
    hf.reset();
    // Pulls the walkable area back from walls and edges by the agent's radius, so the mesh
    // describes where an agent's centre may be. Regions are cut from the result, so this comes
    // first.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return error = "could not erode", std::nullopt;
    // The region step reads the distance field, so the order inside this condition matters. The 0
    // is the border width, as there are no neighbouring tiles to overlap.
    if (!rcBuildDistanceField(&ctx, *chf) || !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return error = "could not build regions", std::nullopt;
    Contours cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return error = "could not build contours", std::nullopt;
    PolyMesh pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return error = "could not build polygons", std::nullopt;
    DetailMesh dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return error = "could not build the detail mesh", std::nullopt;
    if (pmesh->npolys == 0) return error = "nothing walkable", std::nullopt;
    // Detour's query filter passes a polygon only if it shares a flag bit with the filter, so a
    // polygon left at 0 would be ignored by every search.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour takes these three in world units, unlike the cell counts in cfg, so they come
    // straight from the settings.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size))
        return error = fmt::format("could not create the mesh data ({} vertices, {} polygons)", pmesh->nverts,
                                   pmesh->npolys),
               std::nullopt;
    // The buffer belongs to Detour's allocator and must go back through dtFree; the caller gets
    // its own copy.
    std::vector<unsigned char> out(data, data + size);
    dtFree(data);
    return out;
}

std::string navCachePath(const std::string& dir, std::uint64_t hash) {
    // Pads the hash to 16 hex digits, so 0x2a gives navmesh-000000000000002a.bin.
    return (std::filesystem::path(dir) / fmt::format("navmesh-{:016x}.bin", hash)).string();
}

std::optional<std::vector<unsigned char>> loadNavCache(const std::string& path, std::uint64_t hash) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    char magic[4];
    std::uint32_t format = 0;
    std::uint64_t stored = 0, size = 0;
    // The fields are read in the order saveNavCache writes them, in the machine's own byte order;
    // a change to one function needs the same change in the other and a new kFormat.
    in.read(magic, 4);
    in.read(reinterpret_cast<char*>(&format), sizeof format);
    in.read(reinterpret_cast<char*>(&stored), sizeof stored);
    in.read(reinterpret_cast<char*>(&size), sizeof size);
    // The size is limited to 1 GiB before it is used to allocate, so a corrupt header cannot ask
    // for a huge buffer.
    if (!in || std::memcmp(magic, kMagic, 4) != 0 || format != kFormat || stored != hash || size == 0 ||
        size > (1ull << 30))
        return std::nullopt;
    std::vector<unsigned char> data(size);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size));
    if (in.gcount() != static_cast<std::streamsize>(size)) return std::nullopt;
    std::uint64_t sum = 0;
    in.read(reinterpret_cast<char*>(&sum), sizeof sum);
    // The sum must be the last thing in the file; trailing bytes cause a rejection as well.
    if (!in || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
    // A damaged tile could lead Detour astray: check the contents, not just the size.
    Fnv f;
    f.bytes(data.data(), data.size());
    if (f.h != sum) return std::nullopt;
    return data;
}

bool saveNavCache(const std::string& path, std::uint64_t hash, const std::vector<unsigned char>& data) {
    std::error_code ec;
    // An error here is not acted on, because a folder that is really missing makes the open below
    // fail.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string tmp = path + ".tmp";
    {
        // The inner scope closes the stream before the rename, so the file is written out and no
        // longer held open when it gets its final name.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        const std::uint64_t size = data.size();
        out.write(kMagic, 4);
        out.write(reinterpret_cast<const char*>(&kFormat), sizeof kFormat);
        out.write(reinterpret_cast<const char*>(&hash), sizeof hash);
        out.write(reinterpret_cast<const char*>(&size), sizeof size);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(size));
        Fnv f;
        f.bytes(data.data(), data.size());
        out.write(reinterpret_cast<const char*>(&f.h), sizeof f.h);
        if (!out) return false;
    }
    // Replaces an existing file of that name. The call resets ec, so an earlier error from
    // creating the folders does not affect the result.
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

}  // namespace quorvel
