/*
 * Runs agents through a grid of Detour crowds, one per region, each made when its first agent or
 * ghost is placed. An agent's region and slot numbers and the region's slot table must agree, so
 * adding, growing, moving and removing change both. Each update frees the slots of vanished agents
 * and refreshes ghosts, then per region sets the throttled work, advances the crowd, restores
 * borrowed paths and lists the agents that left. The moves between regions come last, on the
 * calling thread. Whenever an agent changes crowd, its corridor, velocities and target are copied
 * across.
 */
#include "platform/nav/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>

#include "platform/jobs/JobPool.h"
#include "platform/nav/NavAgent.h"

namespace quorvel {
namespace {
// Agents and ghosts a region's crowd holds at first; it doubles when full, so 64, 128, 256 and so
// on.
constexpr int kFirstCapacity = 64;
// An agent changes region once it is this far past its region's edge, so one walking along
// the edge does not hop to and fro.
constexpr float kRegionSlack = 1.0f;
// Corners count as far when more than this many updates of walking away.
constexpr float kFarSteps = 3;
// Below this many agents the regions are updated on the calling thread.
constexpr std::size_t kParallelAgents = 300;

// True while the agent's path has yet to come from the crowd that was asked for it; copyState must
// then ask the new crowd instead of copying the state.
bool waitingForPath(unsigned char s) {
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}
}  // namespace

// The mesh and the type table are held by reference and must outlive the crowd. No Detour crowd is
// allocated here; place makes them on demand.
NavCrowd::NavCrowd(dtNavMesh& mesh, const float bmin[3], const float bmax[3], float regionSize, float maxAgentRadius,
                   const NavAgentType (&types)[kNavAgentTypes])
    : mesh_(mesh), maxAgentRadius_(maxAgentRadius), regionSize_(regionSize), types_(types) {
    originX_ = bmin[0];
    originZ_ = bmin[2];
    const float width = bmax[0] - bmin[0], depth = bmax[2] - bmin[2];
    // A size that is zero, negative, infinite or not a number leaves the single region of the
    // defaults.
    if (regionSize_ > 0 && std::isfinite(regionSize_)) {
        // The size is a goal, not exact: a mesh 100 m wide with 32 m regions gives ceil(3.125) = 4
        // columns of 25 m each. The cap of 16 makes the cells larger on big meshes.
        columns_ = std::clamp(static_cast<int>(std::ceil(width / regionSize_)), 1, 16);
        rows_ = std::clamp(static_cast<int>(std::ceil(depth / regionSize_)), 1, 16);
    }
    const float cellX = width / static_cast<float>(columns_), cellZ = depth / static_cast<float>(rows_);
    regions_.resize(static_cast<std::size_t>(columns_ * rows_));
    for (int row = 0; row < rows_; ++row)
        for (int col = 0; col < columns_; ++col) {
            Region& r = regions_[static_cast<std::size_t>(row * columns_ + col)];
            r.minX = originX_ + cellX * static_cast<float>(col);
            // The last column takes the mesh bound itself, so rounding in the sums leaves no strip
            // uncovered; regionAt also derives its cell size from this value.
            r.maxX = col + 1 == columns_ ? bmax[0] : r.minX + cellX;
            r.minZ = originZ_ + cellZ * static_cast<float>(row);
            r.maxZ = row + 1 == rows_ ? bmax[2] : r.minZ + cellZ;
        }
}

// Agents may outlive the crowd, so their slot numbers are cleared and isOnNavMesh turns false. An
// agent with ghosts is met more than once, which changes nothing.
NavCrowd::~NavCrowd() {
    for (Region& r : regions_)
        for (Slot& s : r.slots)
            if (NavAgent* a = s.agent.get()) {
                a->region_ = a->index_ = -1;
                a->ghosts_.clear();
            }
}

// Positions outside the bounds go to the nearest edge region, and a mesh without width or depth
// uses column or row 0. With 25 m cells from origin 0 and 4 columns, x = 60, z = 30 is column 2,
// row 1, so region 1 * 4 + 2 = 6.
int NavCrowd::regionAt(float x, float z) const {
    const float cellX = (regions_.back().maxX - originX_) / static_cast<float>(columns_);
    const float cellZ = (regions_.back().maxZ - originZ_) / static_cast<float>(rows_);
    const int col = cellX > 0 ? std::clamp(static_cast<int>(std::floor((x - originX_) / cellX)), 0, columns_ - 1) : 0;
    const int row = cellZ > 0 ? std::clamp(static_cast<int>(std::floor((z - originZ_) / cellZ)), 0, rows_ - 1) : 0;
    return row * columns_ + col;
}

// Zero inside the region, otherwise the flat distance to its rectangle: 3 m past in x and 4 m past
// in z gives 5.
float NavCrowd::distanceOutside(const Region& r, float x, float z) const {
    const float dx = std::max({r.minX - x, 0.0f, x - r.maxX});
    const float dz = std::max({r.minZ - z, 0.0f, z - r.maxZ});
    return std::sqrt(dx * dx + dz * dz);
}

// The region is changed only on success, so after a failure it keeps what it had. Slots are sized
// to the capacity because they are indexed by crowd index.
bool NavCrowd::makeCrowd(Region& r, int capacity) {
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd(dtAllocCrowd(), dtFreeCrowd);
    if (!crowd || !crowd->init(capacity, maxAgentRadius_, &mesh_)) return false;
    for (int t = 0; t < kNavAgentTypes; ++t) {
        dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(t);
        // Clamped before the cast, since a larger number would wrap in an unsigned char. The
        // avoidance settings are read only here, so a later change to the type table reaches just
        // the crowds made after it, while the ranges and intervals are read at every update.
        p.adaptiveDivs = static_cast<unsigned char>(std::clamp(types_[t].avoidanceDivisions, 1, 32));
        p.adaptiveRings = static_cast<unsigned char>(std::clamp(types_[t].avoidanceRings, 1, 4));
        p.adaptiveDepth = static_cast<unsigned char>(std::clamp(types_[t].avoidanceDepth, 1, 8));
        crowd->setObstacleAvoidanceParams(t, &p);
    }
    r.crowd = std::move(crowd);
    r.capacity = capacity;
    r.slots.resize(static_cast<std::size_t>(capacity));
    return true;
}

// Returns the new slot, or -1 when the crowd could not be made or has no room even after growing.
// It does not write the agent's own region, slot or ghost list; the caller must record the result.
int NavCrowd::place(int region, NavAgent& agent, const float pos[3], const dtCrowdAgentParams& params, bool ghost) {
    Region* r = &regions_[static_cast<std::size_t>(region)];
    if (!r->crowd && !makeCrowd(*r, kFirstCapacity)) return -1;
    int index = r->crowd->addAgent(pos, &params);
    if (index < 0) {
        // Growing replaces the contents of the same Region object, so `r` stays valid, but slot
        // numbers and dtCrowdAgent pointers taken from this region before do not.
        grow(region);
        index = r->crowd->addAgent(pos, &params);
    }
    if (index < 0) return -1;
    Slot& s = r->slots[static_cast<std::size_t>(index)];
    s = Slot{};
    s.agent = &agent;
    s.ghost = ghost;
    return index;
}

// Builds a crowd of twice the capacity and refills it in slot order. Slots whose agent has
// vanished are skipped, so those after them move down: with slot 4 vanished, slot 5 becomes 4. If
// the larger crowd cannot be made, the old one stays and place reports the failure.
void NavCrowd::grow(int region) {
    Region& r = regions_[static_cast<std::size_t>(region)];
    Region bigger;
    bigger.minX = r.minX, bigger.maxX = r.maxX, bigger.minZ = r.minZ, bigger.maxZ = r.maxZ;
    if (!makeCrowd(bigger, r.capacity * 2)) return;
    for (std::size_t i = 0; i < r.slots.size(); ++i) {
        Slot& s = r.slots[i];
        NavAgent* a = s.agent.get();
        if (!a) continue;
        const dtCrowdAgent* from = r.crowd->getAgent(static_cast<int>(i));
        const int index = bigger.crowd->addAgent(from->npos, &from->params);
        if (index < 0) continue;
        copyState(*from, *bigger.crowd, index);
        bigger.slots[static_cast<std::size_t>(index)] = s;
        // A ghost slot belongs to an agent living in another region, so only the matching entry of
        // its ghost list is renumbered; writing index_ would lose its real slot.
        if (s.ghost) {
            for (auto& g : a->ghosts_)
                if (g.first == region && g.second == static_cast<int>(i)) g.second = index;
        } else {
            a->index_ = index;
        }
    }
    r = std::move(bigger);
}

// Expects `index` to be freshly added to `to`. The source is only read, and must stay in its crowd
// until this returns.
void NavCrowd::copyState(const dtCrowdAgent& from, dtCrowd& to, int index) {
    dtCrowdAgent* ag = to.getEditableAgent(index);
    // The reset sets the corridor's position, which setCorridor leaves alone; setCorridor then
    // replaces the one-polygon path with the full one.
    ag->corridor.reset(from.corridor.getFirstPoly(), from.npos);
    ag->corridor.setCorridor(from.corridor.getTarget(), from.corridor.getPath(), from.corridor.getPathCount());
    dtVcopy(ag->npos, from.npos);
    dtVcopy(ag->vel, from.vel);
    dtVcopy(ag->dvel, from.dvel);
    dtVcopy(ag->nvel, from.nvel);
    ag->desiredSpeed = from.desiredSpeed;
    ag->partial = from.partial;
    ag->topologyOptTime = from.topologyOptTime;
    ag->ncorners = from.ncorners;
    std::copy(from.cornerVerts, from.cornerVerts + DT_CROWDAGENT_MAX_CORNERS * 3, ag->cornerVerts);
    std::copy(from.cornerFlags, from.cornerFlags + DT_CROWDAGENT_MAX_CORNERS, ag->cornerFlags);
    std::copy(from.cornerPolys, from.cornerPolys + DT_CROWDAGENT_MAX_CORNERS, ag->cornerPolys);
    if (waitingForPath(from.targetState)) {
        // The old crowd's path queue is not this one's: ask again.
        to.requestMoveTarget(index, from.targetRef, from.targetPos);
        // requestMoveTarget has set the target state for the new request; copying the old state
        // over it would make the agent wait for an answer this crowd never queued.
        return;
    }
    ag->targetState = from.targetState;
    ag->targetRef = from.targetRef;
    dtVcopy(ag->targetPos, from.targetPos);
    ag->targetReplan = from.targetReplan;
    ag->targetReplanTime = from.targetReplanTime;
}

// On failure the agent's fields are untouched. The asked-for flags are kept in the agent because
// scheduleWork rewrites the crowd's copy at each update.
bool NavCrowd::add(NavAgent& agent, const float pos[3], const dtCrowdAgentParams& params) {
    const int region = regionAt(pos[0], pos[2]);
    const int index = place(region, agent, pos, params, false);
    if (index < 0) return false;
    agent.region_ = region;
    agent.index_ = index;
    agent.serial_ = nextSerial_++;
    agent.crowdFlags_ = params.updateFlags;
    return true;
}

// Crowd agent and slot are cleared together: an active crowd agent with an empty slot is what
// dropVanished takes for a destroyed component.
void NavCrowd::freeSlot(int region, int index) {
    Region& r = regions_[static_cast<std::size_t>(region)];
    r.crowd->removeAgent(index);
    r.slots[static_cast<std::size_t>(index)] = Slot{};
}

void NavCrowd::dropGhosts(NavAgent& agent) {
    for (auto [region, index] : agent.ghosts_) freeSlot(region, index);
    agent.ghosts_.clear();
}

void NavCrowd::remove(NavAgent& agent) {
    if (agent.index_ < 0) return;
    dropGhosts(agent);
    freeSlot(agent.region_, agent.index_);
    agent.region_ = agent.index_ = -1;
}

void NavCrowd::takeAgents(NavCrowd& old) {
    for (NavAgent* a : old.agents()) {
        const dtCrowdAgent* from = old.state(*a);
        const std::uint32_t serial = a->serial_;
        const unsigned char flags = a->crowdFlags_;
        const int oldRegion = a->region_, oldIndex = a->index_;
        // Ghost entries hold region and slot numbers of the old crowd, so they go before the agent
        // joins this one, where the same numbers would mean other slots. The next syncGhosts makes
        // new ones.
        old.dropGhosts(*a);
        if (!add(*a, from->npos, from->params)) {
            old.freeSlot(oldRegion, oldIndex);
            a->region_ = a->index_ = -1;
            continue;
        }
        copyState(*from, *regions_[static_cast<std::size_t>(a->region_)].crowd, a->index_);
        // add gave a new serial and took the flags as last throttled; both are put back, so the
        // agent keeps its turn and the work it asked for.
        a->serial_ = serial;
        a->crowdFlags_ = flags;
        old.freeSlot(oldRegion, oldIndex);
    }
    // Later joiners continue after the highest serial handed out by either crowd, so none repeats
    // a serial taken over.
    nextSerial_ = std::max(nextSerial_, old.nextSerial_);
}

dtCrowdAgent* NavCrowd::state(const NavAgent& agent) {
    if (agent.index_ < 0) return nullptr;
    return regions_[static_cast<std::size_t>(agent.region_)].crowd->getEditableAgent(agent.index_);
}

const dtCrowdAgent* NavCrowd::state(const NavAgent& agent) const {
    if (agent.index_ < 0) return nullptr;
    return regions_[static_cast<std::size_t>(agent.region_)].crowd->getAgent(agent.index_);
}

bool NavCrowd::requestMoveTarget(const NavAgent& agent, dtPolyRef ref, const float pos[3]) {
    if (agent.index_ < 0) return false;
    return regions_[static_cast<std::size_t>(agent.region_)].crowd->requestMoveTarget(agent.index_, ref, pos);
}

void NavCrowd::resetMoveTarget(const NavAgent& agent) {
    if (agent.index_ < 0) return;
    regions_[static_cast<std::size_t>(agent.region_)].crowd->resetMoveTarget(agent.index_);
}

void NavCrowd::setParams(const NavAgent& agent, const dtCrowdAgentParams& params) {
    if (agent.index_ < 0) return;
    const_cast<NavAgent&>(agent).crowdFlags_ = params.updateFlags;
    regions_[static_cast<std::size_t>(agent.region_)].crowd->updateAgentParameters(agent.index_, &params);
}

std::vector<NavAgent*> NavCrowd::agents() const {
    std::vector<NavAgent*> out;
    for (const Region& r : regions_)
        for (const Slot& s : r.slots)
            if (NavAgent* a = s.agent.get(); a && !s.ghost) out.push_back(a);
    return out;
}

std::size_t NavCrowd::agentCount() const {
    std::size_t n = 0;
    for (const Region& r : regions_)
        for (const Slot& s : r.slots) n += s.agent && !s.ghost;
    return n;
}

std::size_t NavCrowd::ghostCount() const {
    std::size_t n = 0;
    for (const Region& r : regions_)
        for (const Slot& s : r.slots) n += s.agent && s.ghost;
    return n;
}

// A component destroyed without leaving the crowd leaves an empty reference behind.
void NavCrowd::dropVanished() {
    // Ghosts of a destroyed agent hold the same empty reference, so they are freed here too,
    // without its ghost list. The check for active skips slots that are simply unused.
    for (std::size_t region = 0; region < regions_.size(); ++region) {
        Region& r = regions_[region];
        for (std::size_t i = 0; i < r.slots.size(); ++i)
            if (!r.slots[i].agent && r.crowd && r.crowd->getAgent(static_cast<int>(i))->active)
                freeSlot(static_cast<int>(region), static_cast<int>(i));
    }
}

void NavCrowd::syncGhosts() {
    float margin = 0;
    for (const NavAgentType& t : types_) margin = std::max(margin, t.queryRange);
    // The reach at which an agent can matter across an edge: the widest search range of the types
    // plus the largest radius. A range of 2 m and a radius of 0.5 m give 2.5 m.
    ghostMargin_ = margin + maxAgentRadius_;
    if (regions_.size() == 1) return;
    for (std::size_t region = 0; region < regions_.size(); ++region) {
        Region& r = regions_[region];
        for (std::size_t i = 0; i < r.slots.size(); ++i) {
            const Slot& s = r.slots[i];
            NavAgent* a = s.agent.get();
            if (!a || s.ghost) continue;
            // This pointer stays valid through the ghost placing below: only a neighbour's crowd
            // can grow there, never the home region's.
            const dtCrowdAgent* real = r.crowd->getAgent(static_cast<int>(i));
            // Well inside its region, with no ghosts to drop: nothing to do.
            const float inside = std::min({real->npos[0] - r.minX, r.maxX - real->npos[0], real->npos[2] - r.minZ,
                                           r.maxZ - real->npos[2]});
            // The distance also counts edges on the mesh's rim, where the agent goes on and may
            // simply find no neighbour wanted. One that still has ghosts must go on so they can be
            // dropped.
            if (inside > ghostMargin_ && a->ghosts_.empty()) continue;
            const int home = static_cast<int>(region);
            const int col = home % columns_, row = home / columns_;
            // Ghosts no longer wanted go first, so their slots are free for the new ones.
            auto wanted = [&](int n) {
                return n != home && distanceOutside(regions_[static_cast<std::size_t>(n)], real->npos[0], real->npos[2]) <= ghostMargin_;
            };
            for (std::size_t g = 0; g < a->ghosts_.size();) {
                if (wanted(a->ghosts_[g].first)) {
                    ++g;
                    continue;
                }
                freeSlot(a->ghosts_[g].first, a->ghosts_[g].second);
                a->ghosts_.erase(a->ghosts_.begin() + static_cast<std::ptrdiff_t>(g));
            }
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int c = col + dc, w = row + dr;
                    if (c < 0 || w < 0 || c >= columns_ || w >= rows_) continue;
                    const int n = w * columns_ + c;
                    if (!wanted(n)) continue;
                    auto it = std::find_if(a->ghosts_.begin(), a->ghosts_.end(), [&](auto& g) { return g.first == n; });
                    dtCrowdAgentParams p = real->params;
                    // Without flags a ghost does no avoidance, separation or path shortcuts of its
                    // own, and the short query range keeps its neighbour search small; it is there
                    // to be seen and pushed against.
                    p.updateFlags = 0;
                    p.collisionQueryRange = p.radius * 2;
                    int index = -1;
                    if (it == a->ghosts_.end()) {
                        index = place(n, *a, real->npos, p, true);
                        if (index < 0) continue;
                        a->ghosts_.emplace_back(n, index);
                    } else {
                        index = it->second;
                    }
                    // Fetched after place, which may have grown this region and replaced its
                    // crowd.
                    dtCrowdAgent* ghost = regions_[static_cast<std::size_t>(n)].crowd->getEditableAgent(index);
                    ghost->params = p;
                    ghost->corridor.reset(real->corridor.getFirstPoly(), real->npos);
                    dtVcopy(ghost->npos, real->npos);
                    dtVcopy(ghost->vel, real->vel);
                    // Avoidance reads both velocities of a neighbour. Without avoidance of its own
                    // the ghost also takes the desired velocity as its new one, so it keeps moving
                    // like the real agent during the update.
                    dtVcopy(ghost->dvel, real->dvel);
                    dtVcopy(ghost->nvel, real->nvel);
                    ghost->desiredSpeed = real->desiredSpeed;
                    ghost->targetState = DT_CROWDAGENT_TARGET_NONE;
                }
        }
    }
}

// Per region, on a worker: this update's visibility shortcuts and corner refreshes.
void NavCrowd::scheduleWork(Region& r, float dt) {
    for (std::size_t i = 0; i < r.slots.size(); ++i) {
        Slot& s = r.slots[i];
        NavAgent* a = s.agent.get();
        if (!a || s.ghost) continue;
        dtCrowdAgent* ag = r.crowd->getEditableAgent(static_cast<int>(i));
        const NavAgentType& type = types_[std::clamp(static_cast<int>(ag->params.obstacleAvoidanceType), 0, kNavAgentTypes - 1)];
        // Serials spread the work over the frames: with visibilityEvery 8, serial 5 has its turn
        // on frames 3, 11 and 19, and serial 6 one frame earlier.
        const std::uint64_t turn = a->serial_ + frame_;
        const bool vis = (a->crowdFlags_ & DT_CROWD_OPTIMIZE_VIS) &&
                         turn % static_cast<std::uint64_t>(std::max(type.visibilityEvery, 1)) == 0;
        // Built from the asked-for flags each time, as the previous update may have cleared the
        // visibility bit in the crowd's copy.
        ag->params.updateFlags = static_cast<unsigned char>(vis ? a->crowdFlags_ : a->crowdFlags_ & ~DT_CROWD_OPTIMIZE_VIS);
        s.coasting = false;
        const int every = std::max(type.cornersEvery, 1);
        if (every == 1 || turn % static_cast<std::uint64_t>(every) == 0 || ag->state != DT_CROWDAGENT_STATE_WALKING ||
            ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners == 0)
            continue;
        const float* corner = &ag->cornerVerts[0];
        const float dx = corner[0] - ag->npos[0], dz = corner[2] - ag->npos[2];
        const float dist = std::sqrt(dx * dx + dz * dz);
        // Far enough that the corner is not reached before the next refresh. At 3.5 m/s, dt 0.02,
        // every 4 and radius 0.5 this is 3.5 * 0.02 * 3 * 4 + 1 = 1.84 m, while the agent walks
        // 0.07 m per update.
        const float far = ag->params.maxSpeed * dt * kFarSteps * static_cast<float>(every) + 2 * ag->params.radius;
        // A corner that ends the path is left to the normal steering, which slows the agent for
        // its arrival.
        if (dist <= far || (ag->cornerFlags[0] & DT_STRAIGHTPATH_END)) continue;
        // Steer straight at the corner: the crowd takes a velocity target as it is and
        // leaves the corners alone; the path target comes back after the update.
        s.coasting = true;
        s.partial = ag->partial;
        // With a velocity target Detour reads targetPos as a velocity, so the real target is put
        // aside until finishWork.
        dtVcopy(s.target, ag->targetPos);
        dtVcopy(s.pathEnd, ag->corridor.getTarget());
        s.path.assign(ag->corridor.getPath(), ag->corridor.getPath() + ag->corridor.getPathCount());
        const float speed = ag->params.maxSpeed;
        // Set directly, because requestMoveVelocity would also clear targetRef, which finishWork
        // needs if it has to ask for the path again.
        ag->targetState = DT_CROWDAGENT_TARGET_VELOCITY;
        // A corner 3 m away in x and 4 m in z, at 3.5 m/s, gives the velocity (2.1, 0, 2.8).
        ag->targetPos[0] = dx / dist * speed;
        ag->targetPos[1] = 0;
        ag->targetPos[2] = dz / dist * speed;
    }
}

// Must run after the crowd's update and before an agent changes region, or copyState would carry
// over the velocity target and the cut path.
void NavCrowd::finishWork(Region& r) {
    for (std::size_t i = 0; i < r.slots.size(); ++i) {
        Slot& s = r.slots[i];
        if (!s.coasting) continue;
        s.coasting = false;
        dtCrowdAgent* ag = r.crowd->getEditableAgent(static_cast<int>(i));
        // If the update itself changed the target state, that result stands and the saved path is
        // not put back.
        if (ag->targetState != DT_CROWDAGENT_TARGET_VELOCITY) continue;
        ag->targetState = DT_CROWDAGENT_TARGET_VALID;
        dtVcopy(ag->targetPos, s.target);
        // The path from the polygon it stands on; pushed off the path, it plans again.
        const auto on = std::find(s.path.begin(), s.path.end(), ag->corridor.getFirstPoly());
        if (on == s.path.end()) {
            r.crowd->requestMoveTarget(static_cast<int>(i), ag->targetRef, s.target);
            continue;
        }
        // The corridor must begin at the polygon under the agent, so those already passed are cut
        // off: on the third of four polygons, the last two are kept.
        ag->corridor.setCorridor(s.pathEnd, &*on, static_cast<int>(s.path.end() - on));
        ag->partial = s.partial;
    }
}

// Reads and writes only its own region, so workers can run it side by side; the moves wait for
// moveAcrossRegions.
void NavCrowd::findLeaving(Region& r) {
    r.leaving.clear();
    if (regions_.size() == 1) return;
    for (std::size_t i = 0; i < r.slots.size(); ++i) {
        const Slot& s = r.slots[i];
        NavAgent* a = s.agent.get();
        if (!a || s.ghost) continue;
        const float* p = r.crowd->getAgent(static_cast<int>(i))->npos;
        if (distanceOutside(r, p[0], p[2]) > kRegionSlack) r.leaving.push_back(a);
    }
}

void NavCrowd::moveAcrossRegions() {
    // Collected up front, since a region that grows during the moves loses its own list.
    std::vector<NavAgent*> leaving;
    for (Region& r : regions_) leaving.insert(leaving.end(), r.leaving.begin(), r.leaving.end());
    // Slots are read when each move is made: a region that grew for an earlier move renumbered them.
    for (NavAgent* a : leaving) {
        // One of these ghosts may stand in the region the agent is about to enter, where it would
        // meet itself.
        dropGhosts(*a);
        const int from = a->region_;
        const float* p = regions_[static_cast<std::size_t>(from)].crowd->getAgent(a->index_)->npos;
        const int to = regionAt(p[0], p[2]);
        const dtCrowdAgentParams params = regions_[static_cast<std::size_t>(from)].crowd->getAgent(a->index_)->params;
        // A copy, because `p` points into crowd memory that place may replace.
        const float at[3] = {p[0], p[1], p[2]};
        const int index = place(to, *a, at, params, false);
        // It is listed again after the next update if it is still past the slack, so the move is
        // retried.
        if (index < 0) continue;  // stays where it is, over the edge
        copyState(*regions_[static_cast<std::size_t>(from)].crowd->getAgent(a->index_),
                  *regions_[static_cast<std::size_t>(to)].crowd, index);
        // Freed only after the copy, which reads from this slot. The serial and asked-for flags
        // live in the agent and need no transfer.
        freeSlot(from, a->index_);
        a->region_ = to;
        a->index_ = index;
    }
}

void NavCrowd::update(float dt, JobPool& jobs) {
    ++frame_;
    dropVanished();
    syncGhosts();
    // Gathered after syncGhosts, which can create the crowd of a region that so far had no agents.
    std::vector<Region*> busy;
    for (Region& r : regions_)
        if (r.crowd) busy.push_back(&r);
    const auto work = [&](std::size_t i) {
        Region& r = *busy[i];
        scheduleWork(r, dt);
        r.crowd->update(dt, nullptr);
        finishWork(r);
        findLeaving(r);
    };
    // A small crowd costs less than waking the workers: the caller runs it (same result).
    if (agentCount() < kParallelAgents) {
        for (std::size_t i = 0; i < busy.size(); ++i) work(i);
    } else {
        jobs.runEach(busy.size(), work);
    }
    // Every region must have finished by now: this reads their leaving lists and changes several
    // regions at once.
    moveAcrossRegions();
}

}  // namespace quorvel
