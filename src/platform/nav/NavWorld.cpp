/*
 * Owns a world's navigation mesh, the query object that searches it and the crowd that moves
 * agents over it. A bake collects triangles from the sources, takes tile data from the cache or
 * builds it, then swaps in a new mesh, query and crowd and places the old agents again. Each frame
 * first makes sure the current scene has had its bake, then steps the crowd between two passes
 * over the agents. Point and path queries also trigger that bake, so they can be used before the
 * first frame. An agent's index_ tells whether it is in the crowd: negative means it is not.
 */
#include "platform/nav/NavWorld.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/jobs/JobPool.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMeshSource.h"

namespace quorvel {
namespace {
// Upper limit for a placed agent's radius. The crowd is built for it and the placement box is
// sized from it, so raising it affects both.
constexpr float kMaxAgentRadius = 2.0f;
constexpr int kMaxQueryNodes = 4096;

const dtQueryFilter& defaultFilter() {
    static const dtQueryFilter filter;
    return filter;
}

// Detour expects random numbers below 1, so a value of exactly 1 is pulled just under it.
float detourRandom() { return std::min(Random::value(), 0.99999f); }
}  // namespace

// Both pointers use a function as deleter, which has to be supplied here since such a pointer type
// has no usable default.
NavWorld::NavWorld() : mesh_(nullptr, dtFreeNavMesh), query_(nullptr, dtFreeNavMeshQuery) {}

// Defined here because NavCrowd is only declared in the header. Members are destroyed in reverse
// order, so the crowd goes first, then the query, then the mesh both were built on.
NavWorld::~NavWorld() = default;

const dtQueryFilter& NavWorld::filter() const { return defaultFilter(); }

// The crowd's own placement box for agents of the largest radius.
const float* NavWorld::placementExtents() const {
    // These are half sizes: the box reaches 4 metres to each side and 3 metres up and down.
    static const float extents[3] = {kMaxAgentRadius * 2, kMaxAgentRadius * 1.5f, kMaxAgentRadius * 2};
    return extents;
}

std::size_t NavWorld::agentCount() const { return crowd_ ? crowd_->agentCount() : 0; }

const NavAgentType& NavWorld::agentType(int type) const {
    // Reading clamps an out-of-range type to the nearest valid one, so -3 returns type 0, whereas
    // setAgentType refuses it.
    return types_[std::clamp(type, 0, kNavAgentTypes - 1)];
}

void NavWorld::setAgentType(int type, const NavAgentType& settings) {
    if (type < 0 || type >= kNavAgentTypes) {
        logError("NavWorld.setAgentType: type ", type, " is outside 0-", kNavAgentTypes - 1);
        return;
    }
    types_[type] = settings;
}

void NavWorld::setCrowdRegionSize(float metres) {
    if (!(std::isfinite(metres) && metres >= 0)) {
        logError("NavWorld.setCrowdRegionSize: ", metres, " must be zero or more; keeping ", regionSize_);
        return;
    }
    regionSize_ = metres;
    // Without a mesh there is no crowd to rebuild; the stored size is used when the first mesh is
    // loaded.
    if (mesh_) resetCrowd();
}

NavWorld::BakeResult NavWorld::bake(World& world, const NavBuildSettings& settings, const std::string& cacheDir) {
    // Remembered so that the queries, which get no world argument, can call ensureMesh themselves.
    world_ = &world;
    NavGeometry geometry;
    // Enabled sources count even if their onEnable has not run yet (a scene being activated).
    for (NavMeshSource* s : world.findComponents<NavMeshSource>())
        if (s->enabled()) s->collect(geometry);
    return build(geometry, settings, cacheDir);
}

void NavWorld::ensureMesh(World& world) {
    // With bakedScene_ at 2 and an activation count of 3 this goes on to bake; the next call finds
    // 3 on both sides and returns.
    world_ = &world;
    // One try per scene: a world without sources (or whose bake failed) is not scanned every frame.
    if (world.sceneActivations() == bakedScene_ && (mesh_ || bakeTried_)) return;
    // Both marks are set before any work, so a world without sources or with a failing bake also
    // counts as tried.
    bakedScene_ = world.sceneActivations();
    bakeTried_ = true;
    // Leaves an existing mesh alone, for example one made through build() from geometry without
    // sources.
    if (!world.findComponent<NavMeshSource>()) return;
    const std::string& file = world.sceneFile();
    // A file name without a folder has an empty parent path, which build() treats as no cache,
    // just like a world without a file.
    const std::string dir = file.empty() ? std::string() : std::filesystem::path(file).parent_path().string();
    bake(world, settings_, dir);
}

NavWorld::BakeResult NavWorld::build(const NavGeometry& geometry, const NavBuildSettings& settings,
                                     const std::string& cacheDir) {
    BakeResult result;
    // The hash names the cache file and is checked again inside it, so changed geometry or
    // settings lead to a different file and a fresh bake.
    const std::uint64_t hash = navInputHash(geometry, settings);
    std::optional<std::vector<unsigned char>> data;
    if (!cacheDir.empty()) {
        result.cacheFile = navCachePath(cacheDir, hash);
        data = loadNavCache(result.cacheFile, hash);
        result.fromCache = data.has_value();
    }
    if (!data) {
        std::string error;
        data = bakeNavMesh(geometry, settings, error);
        // Returns before settings_ or the mesh is touched, so a mesh from an earlier bake stays in
        // use.
        if (!data) {
            logError("NavWorld.bake: ", error, " (", geometry.triangleCount(), " triangles); no navigation mesh");
            return result;
        }
        // A failed write costs only a new bake next time, so it is a warning and the mesh is still
        // used.
        if (!cacheDir.empty() && !saveNavCache(result.cacheFile, hash, *data))
            logWarning("NavWorld.bake: could not write the cache file ", result.cacheFile);
    }
    settings_ = settings;
    if (!loadData(std::move(*data))) {
        logError("NavWorld.bake: the mesh data did not load; no navigation mesh");
        result.fromCache = false;
        return result;
    }
    result.ok = true;
    const dtNavMesh& m = *mesh_;
    // getMaxTiles counts slots, not loaded tiles; an empty slot has no header and is skipped.
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshTile* t = m.getTile(i); t && t->header) result.polygons += t->header->polyCount;
    return result;
}

// Builds the new mesh and query completely before replacing the old ones, so a failure in either
// leaves the current mesh, query and crowd as they were.
bool NavWorld::loadData(std::vector<unsigned char> data) {
    // DT_TILE_FREE_DATA makes the mesh release this buffer with dtFree, so it must come from
    // dtAlloc and cannot be the vector's own memory.
    auto* buffer = static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.size()), DT_ALLOC_PERM));
    if (!buffer) return false;
    std::memcpy(buffer, data.data(), data.size());
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh(dtAllocNavMesh(), dtFreeNavMesh);
    if (!mesh || dtStatusFailed(mesh->init(buffer, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
        // The mesh takes over the buffer only when init succeeds, so on failure it is freed here.
        // After success this function must not free it: if the query fails, the mesh's deleter
        // does.
        dtFree(buffer);
        return false;
    }
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query(dtAllocNavMeshQuery(), dtFreeNavMeshQuery);
    if (!query || dtStatusFailed(query->init(mesh.get(), kMaxQueryNodes))) return false;
    // Agents on the old mesh are placed again on the new one.
    std::vector<Ref<NavAgent>> agents;
    if (crowd_)
        for (NavAgent* a : crowd_->agents()) agents.emplace_back(a);
    // Has to happen before the mesh is replaced, since the old crowd was built on it. It also
    // leaves crowd_ null, so resetCrowd does not carry over paths whose polygon references belong
    // to the old mesh.
    crowd_.reset();
    mesh_ = std::move(mesh);
    query_ = std::move(query);
    if (!resetCrowd()) return false;
    // The handles are checked because an agent may be gone by now. addAgent returns early for an
    // agent whose index_ is not negative, so only agents released by the old crowd are placed
    // anew.
    for (auto& r : agents)
        if (NavAgent* a = r.get()) addAgent(*a);
    return true;
}

// A new crowd over the mesh's bounds; the agents of the old one move over with their paths.
bool NavWorld::resetCrowd() {
    float bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
    bool any = false;
    const dtNavMesh& m = *mesh_;
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshTile* t = m.getTile(i); t && t->header)
            for (int k = 0; k < 3; ++k) {
                // The first tile sets the bounds and later ones widen them; `any` turns true only
                // after its third axis. Starting from the zeros instead would stretch a mesh lying
                // between 100 and 120 down to 0.
                bmin[k] = any ? std::min(bmin[k], t->header->bmin[k]) : t->header->bmin[k];
                bmax[k] = any ? std::max(bmax[k], t->header->bmax[k]) : t->header->bmax[k];
                any = any || k == 2;
            }
    // Made while the old crowd still exists, so that the agents can move from one to the other.
    auto crowd = std::make_unique<NavCrowd>(*mesh_, bmin, bmax, regionSize_, kMaxAgentRadius, types_);
    if (crowd_) crowd->takeAgents(*crowd_);
    crowd_ = std::move(crowd);
    return true;
}

bool NavWorld::addAgent(NavAgent& agent) {
    if (!crowd_) return false;
    if (agent.index_ >= 0) return true;
    const std::string& name = agent.object().name();
    if (!(std::isfinite(agent.radius) && agent.radius > 0 && agent.radius <= kMaxAgentRadius &&
          std::isfinite(agent.height) && agent.height > 0)) {
        logError("NavAgent on '", name, "': radius ", agent.radius, " and height ", agent.height,
                 " must be positive (radius at most ", kMaxAgentRadius, "); agent not placed");
        return false;
    }
    const Vec3 at = agent.object().position();
    dtPolyRef ref = 0;
    float nearest[3];
    const float p[3] = {at.x, at.y, at.z};
    // Detour reports success even when the box holds no polygon, so a zero reference has to be
    // checked as well as the status.
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z) ||
        dtStatusFailed(query_->findNearestPoly(p, placementExtents(), &filter(), &ref, nearest)) || ref == 0) {
        logError("NavAgent on '", name, "': position (", at.x, ", ", at.y, ", ", at.z,
                 ") is not on the navigation mesh; agent not placed");
        return false;
    }
    if (agent.agentType < 0 || agent.agentType >= kNavAgentTypes) {
        logError("NavAgent on '", name, "': agentType ", agent.agentType, " is outside 0-", kNavAgentTypes - 1,
                 "; using 0");
        agent.agentType = 0;
    }
    const NavAgentType& type = types_[agent.agentType];
    dtCrowdAgentParams params{};
    params.radius = agent.radius;
    params.height = agent.height;
    params.maxAcceleration = agent.acceleration;
    params.maxSpeed = agent.speed;
    // The range covers at least the agent's own diameter, however small the type's setting: a
    // radius of 2 gives 4 metres or more.
    params.collisionQueryRange = std::max(type.queryRange, agent.radius * 2);
    params.pathOptimizationRange = type.pathOptimizationRange;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (agent.obstacleAvoidance) params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    // The agent type also selects the avoidance settings. It was checked against the valid range
    // above, so the narrowing cast keeps its value.
    params.obstacleAvoidanceType = static_cast<unsigned char>(agent.agentType);
    params.separationWeight = 2;
    if (!crowd_->add(agent, nearest, params)) {
        logError("NavAgent on '", name, "': the crowd refused the agent");
        return false;
    }
    // These copies hold what the crowd was given, apart from the public fields, which can change
    // afterwards.
    agent.appliedType_ = agent.agentType;
    agent.appliedSpeed_ = agent.speed;
    agent.appliedAccel_ = agent.acceleration;
    agent.appliedRadius_ = agent.radius;
    agent.appliedHeight_ = agent.height;
    agent.appliedAvoidance_ = agent.obstacleAvoidance;
    if (agent.updatePosition) agent.object().setPosition(Vec3(nearest[0], nearest[1], nearest[2]));
    // Read after setPosition, so the recorded version already includes the move onto the mesh.
    agent.poseVersion_ = agent.object().poseVersion();
    // The target is kept in the agent, not the crowd, so an agent placed again after a bake
    // resumes its journey. Arrived or stopped agents stay put.
    if (agent.hasTarget_ && !agent.arrived_ && !agent.stopped_) agent.requestTarget(*this);
    return true;
}

void NavWorld::removeAgent(NavAgent& agent) {
    if (agent.index_ < 0 || !crowd_) return;
    crowd_->remove(agent);
}

std::optional<Vec3> NavWorld::samplePosition(const Vec3& point, float maxDistance) {
    if (world_) ensureMesh(*world_);
    if (!query_) return std::nullopt;
    // Written as a negated conjunction so that NaN fails it too; a distance of 0 is allowed.
    if (!(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z) && maxDistance >= 0 &&
          std::isfinite(maxDistance))) {
        logError("NavWorld.samplePosition: point (", point.x, ", ", point.y, ", ", point.z, ") or distance ",
                 maxDistance, " is not valid");
        return std::nullopt;
    }
    const float p[3] = {point.x, point.y, point.z};
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query_->findNearestPoly(p, ext, &filter(), &ref, nearest)) || ref == 0) return std::nullopt;
    const Vec3 n(nearest[0], nearest[1], nearest[2]);
    // The search covers a box, whose corners lie farther away than maxDistance. With a distance of
    // 2, a point offset by 2 in both x and z is inside the box but about 2.83 away, so it is
    // dropped.
    if (glm::distance(n, point) > maxDistance) return std::nullopt;
    return n;
}

std::optional<Vec3> NavWorld::randomPointInRadius(const Vec3& center, float radius) {
    if (world_) ensureMesh(*world_);
    if (!query_) return std::nullopt;
    if (!(radius > 0 && std::isfinite(radius))) {
        logError("NavWorld.randomPointInRadius: radius ", radius, " must be positive and finite");
        return std::nullopt;
    }
    // Looks at least 1 metre around for the mesh, so a tiny radius does not fail just because the
    // centre floats slightly above it.
    auto start = samplePosition(center, std::max(radius, 1.0f));
    if (!start) return std::nullopt;
    const float c[3] = {start->x, start->y, start->z};
    dtPolyRef startRef = 0;
    float snapped[3];
    query_->findNearestPoly(c, placementExtents(), &filter(), &startRef, snapped);
    if (!startRef) return std::nullopt;
    // Detour picks among polygons touching the circle; keep only points inside it.
    for (int attempt = 0; attempt < 16; ++attempt) {
        dtPolyRef ref = 0;
        float pt[3];
        if (dtStatusFailed(query_->findRandomPointAroundCircle(startRef, c, radius, &filter(), detourRandom, &ref, pt)))
            break;
        const Vec3 p(pt[0], pt[1], pt[2]);
        // Measured on the ground plane from the requested centre, not from the snapped start, so
        // height differences do not count.
        if (glm::distance(Vec2(p.x, p.z), Vec2(center.x, center.z)) <= radius) return p;
    }
    // When no try lands inside the circle, the snapped start serves as the answer if it lies
    // inside itself. With radius 0.2 and a start 0.5 to the side, the result is nothing.
    return glm::distance(Vec2(start->x, start->z), Vec2(center.x, center.z)) <= radius ? start : std::nullopt;
}

std::optional<float> NavWorld::pathLength(const Vec3& from, const Vec3& to) {
    if (world_) ensureMesh(*world_);
    if (!query_) return std::nullopt;
    const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
    dtPolyRef ra = 0, rb = 0;
    float na[3], nb[3];
    query_->findNearestPoly(a, placementExtents(), &filter(), &ra, na);
    query_->findNearestPoly(b, placementExtents(), &filter(), &rb, nb);
    if (!ra || !rb) return std::nullopt;
    constexpr int kMax = 256;
    dtPolyRef polys[kMax];
    int n = 0;
    // Yields the chain of polygons to cross, at most 256. For an unreachable goal Detour still
    // succeeds with a partial chain, which the check of the last polygon below turns into nothing.
    if (dtStatusFailed(query_->findPath(ra, rb, na, nb, &filter(), polys, &n, kMax)) || n == 0) return std::nullopt;
    float straight[kMax * 3];
    int ns = 0;
    query_->findStraightPath(na, nb, polys, n, straight, nullptr, nullptr, &ns, kMax);
    if (ns == 0 || polys[n - 1] != rb) return std::nullopt;
    float len = 0;
    // Adds up the legs between corners: (0,0,0), (3,0,0), (3,0,4) gives 3 + 4 = 7. The ends are
    // the snapped points, so the gap between them and the given positions is not counted.
    for (int i = 1; i < ns; ++i) len += glm::distance(Vec3(straight[(i - 1) * 3], straight[(i - 1) * 3 + 1], straight[(i - 1) * 3 + 2]),
                                                Vec3(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]));
    return len;
}

void NavWorld::forEachMeshEdge(const std::function<void(const Vec3&, const Vec3&)>& edge) const {
    if (!mesh_) return;
    const dtNavMesh& m = *mesh_;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* t = m.getTile(i);
        if (!t || !t->header) continue;
        for (int p = 0; p < t->header->polyCount; ++p) {
            const dtPoly& poly = t->polys[p];
            for (int v = 0; v < poly.vertCount; ++v) {
                const float* a = &t->verts[poly.verts[v] * 3];
                // The modulo closes the outline by joining the last corner to the first. An edge
                // shared by two polygons is reported once for each.
                const float* b = &t->verts[poly.verts[(v + 1) % poly.vertCount] * 3];
                edge(Vec3(a[0], a[1], a[2]), Vec3(b[0], b[1], b[2]));
            }
        }
    }
}

void NavWorld::forEachAgentPath(const std::function<void(const std::vector<Vec3>&)>& path) const {
    if (!crowd_) return;
    std::vector<Vec3> points;
    for (NavAgent* a : crowd_->agents()) {
        const dtCrowdAgent* ag = crowd_->state(*a);
        // Starts the list afresh for each agent while reusing its memory, so the callback must
        // copy the points if it wants to keep them.
        points.assign(1, Vec3(ag->npos[0], ag->npos[1], ag->npos[2]));
        for (int c = 0; c < ag->ncorners; ++c)
            points.emplace_back(ag->cornerVerts[c * 3], ag->cornerVerts[c * 3 + 1], ag->cornerVerts[c * 3 + 2]);
        path(points);
    }
}

void NavWorld::update(float dt) {
    // Also rejects NaN, which a test for dt <= 0 would let through.
    if (!crowd_ || !(dt > 0)) return;
    // Time above the cap is dropped, not caught up: a 0.5 second frame moves the crowd by 0.1.
    dt = std::min(dt, kMaxCrowdStep);
    // Parameters may re-place an agent (moved by code), which changes the crowd's slots.
    std::vector<Ref<NavAgent>> agents;
    for (NavAgent* a : crowd_->agents()) agents.emplace_back(a);
    // index_ is tested again in both loops, because an agent in the list may have left the crowd
    // since it was built.
    for (auto& r : agents)
        if (NavAgent* a = r.get(); a && a->index_ >= 0) a->applyParams(*this);
    crowd_->update(dt, jobs_ ? *jobs_ : JobPool::shared());
    for (auto& r : agents)
        if (NavAgent* a = r.get(); a && a->index_ >= 0) a->afterUpdate(*this, dt);
}

void NavWorld::animate(World& world, float dt) {
    // Comes first so that agents of a newly activated scene are stepped on its own mesh in the
    // same frame.
    ensureMesh(world);
    update(dt);
}

}  // namespace quorvel
