#pragma once
// NavCrowd: the agents of one navigation mesh, cut into square regions of the
// mesh, each region its own Detour crowd, updated side by side on the job pool.
// An agent near a region's edge is mirrored into the neighbouring regions as a
// ghost (its position and velocity, thrown away after the update), so agents on
// either side of an edge still see, avoid and push each other. An agent that
// walks out of its region moves into the next one with its path.
//
// Deterministic: regions share nothing during the update, and everything that
// crosses regions (ghosts, moves) happens before or after it on one thread, in
// region and slot order. The same calls give the same result with any number
// of threads.
#include <DetourCrowd.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/nav/NavAgentType.h"

class dtNavMesh;

namespace quorvel {

class JobPool;
class NavAgent;

class NavCrowd {
public:
    // `bmin`/`bmax`: the mesh bounds; regions are squares of `regionSize` metres over them.
    NavCrowd(dtNavMesh& mesh, const float bmin[3], const float bmax[3], float regionSize, float maxAgentRadius,
             const NavAgentType (&types)[kNavAgentTypes]);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // Joins the agent at `pos` (on the mesh) in the region under it; false if the crowd refused it.
    bool add(NavAgent& agent, const float pos[3], const dtCrowdAgentParams& params);
    void remove(NavAgent& agent);
    // Moves every agent of `old` (a crowd over the same mesh) into this one, paths and all.
    void takeAgents(NavCrowd& old);
    // The agent's crowd state; null when it is not in the crowd. Transient: do not keep it.
    dtCrowdAgent* state(const NavAgent& agent);
    const dtCrowdAgent* state(const NavAgent& agent) const;
    bool requestMoveTarget(const NavAgent& agent, dtPolyRef ref, const float pos[3]);
    void resetMoveTarget(const NavAgent& agent);
    // New parameters; the visibility flag is managed by the crowd itself.
    void setParams(const NavAgent& agent, const dtCrowdAgentParams& params);

    // Advances every region by `dt` on `jobs`.
    void update(float dt, JobPool& jobs);

    // Real agents (not ghosts), region by region, slot by slot.
    std::vector<NavAgent*> agents() const;
    std::size_t agentCount() const;
    int regionCount() const { return static_cast<int>(regions_.size()); }
    std::size_t ghostCount() const;

private:
    struct Slot {
        Ref<NavAgent> agent;
        bool ghost = false;
        // Steering straight at its corner this update, its corner refresh skipped. The crowd
        // cuts a velocity-steered agent's path to its first polygon: the path is kept here.
        bool coasting = false;
        bool partial = false;
        float target[3] = {0, 0, 0};
        float pathEnd[3] = {0, 0, 0};
        std::vector<dtPolyRef> path;
    };
    struct Region {
        std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd{nullptr, dtFreeCrowd};
        int capacity = 0;
        std::vector<Slot> slots;  // by crowd index
        std::vector<NavAgent*> leaving;  // agents past the edge after the update, in slot order
        float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    };

    int regionAt(float x, float z) const;
    float distanceOutside(const Region& r, float x, float z) const;
    bool makeCrowd(Region& r, int capacity);
    int place(int region, NavAgent& agent, const float pos[3], const dtCrowdAgentParams& params, bool ghost);
    void grow(int region);
    void freeSlot(int region, int index);
    void dropGhosts(NavAgent& agent);
    void dropVanished();
    void syncGhosts();
    void scheduleWork(Region& r, float dt);
    void finishWork(Region& r);
    void findLeaving(Region& r);
    void moveAcrossRegions();
    static void copyState(const dtCrowdAgent& from, dtCrowd& to, int index);

    dtNavMesh& mesh_;
    float maxAgentRadius_;
    float regionSize_;
    int columns_ = 1, rows_ = 1;
    float originX_ = 0, originZ_ = 0;
    float ghostMargin_ = 3;
    const NavAgentType (&types_)[kNavAgentTypes];
    std::vector<Region> regions_;
    std::uint64_t frame_ = 0;
    std::uint32_t nextSerial_ = 0;
};

}  // namespace quorvel
