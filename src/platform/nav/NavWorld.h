#pragma once
// NavWorld: the navigation mesh of one World and the crowd that moves its
// agents. The crowd advances at step 7 with the frame's game time, capped so a
// stalled frame does not scatter the agents.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/nav/NavAgentType.h"
#include "platform/nav/NavMeshBuild.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace quorvel {

class JobPool;
class NavAgent;
class NavCrowd;

class NavWorld final : public WorldSystem {
public:
    static NavWorld& of(World& world) { return world.system<NavWorld>(); }
    // Largest time step given to the crowd in one update.
    static constexpr float kMaxCrowdStep = 0.1f;

    NavWorld();
    ~NavWorld() override;

    struct BakeResult {
        bool ok = false;
        bool fromCache = false;
        std::string cacheFile;  // empty when no cache folder was given
        int polygons = 0;
    };
    // Bakes the geometry of every NavMeshSource in the world (or loads it from
    // `cacheDir` when a bake of the same inputs is there; an empty folder means no cache).
    BakeResult bake(World& world, const NavBuildSettings& settings = {}, const std::string& cacheDir = {});
    BakeResult build(const NavGeometry& geometry, const NavBuildSettings& settings = {},
                     const std::string& cacheDir = {});
    bool hasMesh() const { return mesh_ != nullptr; }
    const NavBuildSettings& settings() const { return settings_; }

    // Bakes the world's navigation sources when a scene was activated since the last bake
    // (with the cache beside the scene file) or when there is no mesh yet (a world built by
    // code, without a scene file: no cache).
    void ensureMesh(World& world);

    // The nearest point on the mesh within `maxDistance`, or nothing.
    std::optional<Vec3> samplePosition(const Vec3& point, float maxDistance);
    // A random point on the mesh within `radius` of a point on the mesh, or nothing.
    std::optional<Vec3> randomPointInRadius(const Vec3& center, float radius);
    // Length of the shortest path, or nothing when either end is off the mesh or unreachable.
    std::optional<float> pathLength(const Vec3& from, const Vec3& to);

    // Advances the crowd by `dt` (capped) and moves the agents' objects.
    void update(float dt);
    void animate(World& world, float dt) override;

    // The crowd's work per agent type (NavAgent::agentType, 0 to 7); agents of a changed type
    // pick it up when the crowd is next made (a bake or setCrowdRegionSize).
    const NavAgentType& agentType(int type) const;
    void setAgentType(int type, const NavAgentType& settings);
    // The crowd is cut into squares of this many metres, updated side by side on worker
    // threads (50 m by default; 0 = one region). Takes effect at once, agents keep their paths.
    void setCrowdRegionSize(float metres);
    float crowdRegionSize() const { return regionSize_; }
    // The worker threads the crowd runs on (JobPool::shared() unless set).
    void setJobs(JobPool& jobs) { jobs_ = &jobs; }

    // For debug drawing: every edge of every mesh polygon, and each agent's way ahead (its
    // position, then the corners it steers through).
    void forEachMeshEdge(const std::function<void(const Vec3&, const Vec3&)>& edge) const;
    void forEachAgentPath(const std::function<void(const std::vector<Vec3>&)>& path) const;

    // Engine side.
    bool addAgent(NavAgent& agent);
    void removeAgent(NavAgent& agent);
    NavCrowd* crowd() const { return crowd_.get(); }
    dtNavMeshQuery* query() const { return query_.get(); }
    const dtQueryFilter& filter() const;
    const float* placementExtents() const;
    std::size_t agentCount() const;

private:
    bool loadData(std::vector<unsigned char> data);
    bool resetCrowd();

    NavBuildSettings settings_;
    NavAgentType types_[kNavAgentTypes];
    float regionSize_ = 50;
    JobPool* jobs_ = nullptr;
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh_;
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query_;
    std::unique_ptr<NavCrowd> crowd_;
    World* world_ = nullptr;
    std::uint64_t bakedScene_ = 0;  // World::sceneActivations() at the last bake
    bool bakeTried_ = false;        // ensureMesh tried for this scene
};

}  // namespace quorvel
