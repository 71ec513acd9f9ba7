/*
 * Connects a scene object to an agent in the Detour crowd that NavWorld owns. onEnable joins the
 * crowd and onDisable leaves it; a negative index_ means the agent is not in it. Targets go in
 * through requestTarget. applyParams sends changed settings and outside moves to the crowd, and
 * afterUpdate brings velocity, position and heading back and detects arrival. Arriving or stopping
 * drops the crowd's own target, so destination_, hasTarget_, arrived_ and stopped_ hold the goal
 * from then on.
 */
#include "platform/nav/NavAgent.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavWorld.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(NavAgent)

namespace {
// Closer than this to the destination counts as arrived when stoppingDistance is 0.
constexpr float kArrived = 0.05f;

Vec3 vec(const float* p) { return Vec3(p[0], p[1], p[2]); }

// Leaves destination_ and hasTarget_ alone, so a stopped agent can ask for the same goal again on
// resume.
void halt(NavCrowd& crowd, const NavAgent& agent) {
    crowd.resetMoveTarget(agent);
    // Resetting the target alone leaves the agent coasting.
    if (dtCrowdAgent* ag = crowd.state(agent))
        for (float* v : {ag->vel, ag->dvel, ag->nvel}) v[0] = v[1] = v[2] = 0;
}
}  // namespace

void NavAgent::describe(TypeBuilder<NavAgent>& type) {
    type.field("speed", &NavAgent::speed)
        .field("angularSpeed", &NavAgent::angularSpeed)
        .field("acceleration", &NavAgent::acceleration)
        .field("stoppingDistance", &NavAgent::stoppingDistance)
        .field("radius", &NavAgent::radius)
        .field("height", &NavAgent::height)
        .field("updatePosition", &NavAgent::updatePosition)
        .field("updateRotation", &NavAgent::updateRotation)
        .field("obstacleAvoidance", &NavAgent::obstacleAvoidance)
        .field("agentType", &NavAgent::agentType)
        // Run-time state, for state dumps.
        .field("destination", &NavAgent::destination_)
        .field("velocity", &NavAgent::velocity_)
        .field("isStopped", &NavAgent::stopped_)
        .op("stop", [](NavAgent& a) { a.setStopped(true); })
        .op("resume", [](NavAgent& a) { a.setStopped(false); })
        .op("resetPath", &NavAgent::resetPath);
}

void NavAgent::onEnable() {
    NavWorld& nav = NavWorld::of(world());
    nav.ensureMesh(world());
    if (!nav.hasMesh()) {
        logError("NavAgent on '", object().name(), "': there is no navigation mesh; agent not placed");
        return;
    }
    nav.addAgent(*this);
}

void NavAgent::onDisable() {
    // The nav system may be absent here, so it is looked up without assuming it exists.
    if (NavWorld* nav = world().findSystem<NavWorld>()) nav->removeAgent(*this);
    velocity_ = Vec3(0);
}

// Snaps destination_ to the nearest polygon within the placement extents and asks the crowd for a
// path there. Callers must have checked that the crowd exists. Once a polygon is found,
// destination_ is overwritten even if the crowd then refuses the request.
bool NavAgent::requestTarget(NavWorld& nav) {
    const float p[3] = {destination_.x, destination_.y, destination_.z};
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success with a zero ref when no polygon lies in the search box, so both are
    // tested.
    if (dtStatusFailed(nav.query()->findNearestPoly(p, nav.placementExtents(), &nav.filter(), &ref, nearest)) ||
        ref == 0)
        return false;
    destination_ = vec(nearest);
    return nav.crowd()->requestMoveTarget(*this, ref, nearest);
}

bool NavAgent::setDestination(const Vec3& target) {
    NavWorld* nav = world().findSystem<NavWorld>();
    if (index_ < 0 || !nav || !nav->crowd()) {
        logError("NavAgent.setDestination on '", object().name(), "': the agent is not on a navigation mesh");
        return false;
    }
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) {
        logError("NavAgent.setDestination on '", object().name(), "': destination is not finite");
        return false;
    }
    // requestTarget works on destination_ itself, so the old goal is kept to restore on failure.
    const Vec3 previous = destination_;
    destination_ = target;
    if (!requestTarget(*nav)) {
        logError("NavAgent.setDestination on '", object().name(), "': destination (", target.x, ", ", target.y,
                 ", ", target.z, ") is not on the navigation mesh");
        destination_ = previous;
        return false;
    }
    hasTarget_ = true;
    arrived_ = false;
    // A stopped agent accepts the goal, already snapped to the mesh, but must not start moving;
    // setStopped(false) requests it again.
    if (stopped_) halt(*nav->crowd(), *this);
    return true;
}

bool NavAgent::pathPending() const {
    NavWorld* nav = world().findSystem<NavWorld>();
    // Arrived and stopped agents have had their crowd target reset, so nothing is being computed
    // for them.
    if (index_ < 0 || !nav || !nav->crowd() || !hasTarget_ || arrived_ || stopped_) return false;
    const unsigned char s = nav->crowd()->state(*this)->targetState;
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavAgent::hasPath() const {
    NavWorld* nav = world().findSystem<NavWorld>();
    if (index_ < 0 || !nav || !nav->crowd() || !hasTarget_) return false;
    // The crowd no longer has a target in these states, but the goal still stands.
    if (arrived_ || stopped_) return true;
    return nav->crowd()->state(*this)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

// Length of the way left: 0 without a goal, infinity while it is unknown (off the mesh or path
// pending), otherwise the sum along the crowd's corners.
float NavAgent::remainingDistance() const {
    NavWorld* nav = world().findSystem<NavWorld>();
    if (!hasTarget_) return 0;
    if (index_ < 0 || !nav || !nav->crowd()) return std::numeric_limits<float>::infinity();
    const dtCrowdAgent* ag = nav->crowd()->state(*this);
    const Vec3 at = vec(ag->npos);
    if (arrived_ || stopped_ || ag->ncorners == 0) {
        if (pathPending()) return std::numeric_limits<float>::infinity();
        // Without corners to follow, the straight line is the best figure available.
        return glm::distance(at, destination_);
    }
    // From (0,0,0) with corners (3,0,0) and (3,0,4) this gives 3 + 4 = 7.
    float sum = glm::distance(at, vec(&ag->cornerVerts[0]));
    for (int i = 1; i < ag->ncorners; ++i) sum += glm::distance(vec(&ag->cornerVerts[(i - 1) * 3]), vec(&ag->cornerVerts[i * 3]));
    // Without the end flag the corner list stops short of the goal. The rest is added as a
    // straight line, so the result can be less than the real path.
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
        sum += glm::distance(vec(&ag->cornerVerts[(ag->ncorners - 1) * 3]), destination_);
    return sum;
}

void NavAgent::setStopped(bool stopped) {
    stopped_ = stopped;
    NavWorld* nav = world().findSystem<NavWorld>();
    if (index_ < 0 || !nav || !nav->crowd()) return;
    // Recorded only once the crowd has been reached. A call made off the mesh sets stopped_ alone,
    // and applyParams compares the two.
    stoppedApplied_ = stopped;
    if (stopped) {
        halt(*nav->crowd(), *this);
        velocity_ = Vec3(0);
    } else if (hasTarget_ && !arrived_) {
        // halt dropped the crowd's target, so resuming needs a new request.
        requestTarget(*nav);
    }
}

bool NavAgent::warp(const Vec3& position) {
    NavWorld* nav = world().findSystem<NavWorld>();
    if (!nav || !nav->crowd()) {
        logError("NavAgent.warp on '", object().name(), "': there is no navigation mesh");
        return false;
    }
    // Tested before anything changes, so a bad position leaves both agent and object where they
    // were.
    if (!nav->samplePosition(position, nav->placementExtents()[1] * 2)) {
        logError("NavAgent.warp on '", object().name(), "': position (", position.x, ", ", position.y, ", ",
                 position.z, ") is not on the navigation mesh");
        return false;
    }
    nav->removeAgent(*this);
    const Vec3 old = object().position();
    // The object moves before addAgent, which is passed no position of its own.
    object().setPosition(position);
    if (!isActiveAndEnabled() || !nav->addAgent(*this)) {
        // A disabled agent keeps the new position and joins the crowd in onEnable, so this counts
        // as success.
        if (!isActiveAndEnabled()) return true;
        object().setPosition(old);
        nav->addAgent(*this);
        return false;
    }
    velocity_ = Vec3(0);
    return true;
}

void NavAgent::resetPath() {
    hasTarget_ = false;
    arrived_ = false;
    NavWorld* nav = world().findSystem<NavWorld>();
    if (index_ >= 0 && nav && nav->crowd()) halt(*nav->crowd(), *this);
    velocity_ = Vec3(0);
}

void NavAgent::applyParams(NavWorld& nav) {
    // Moved by someone else since the last update: follow the object.
    if (object().poseVersion() != poseVersion_ && updatePosition) {
        const Vec3 p = object().position();
        if (nav.samplePosition(p, nav.placementExtents()[1] * 2)) {
            nav.removeAgent(*this);
            nav.addAgent(*this);
            // Joining again can fail, and everything below needs the agent's crowd state.
            if (index_ < 0) return;
        }
        // Recorded even when the position is off the mesh, so each outside move is tried once.
        // afterUpdate then puts the object back where the crowd has the agent.
        poseVersion_ = object().poseVersion();
    }
    if (stopped_ != stoppedApplied_) setStopped(stopped_);
    if (speed == appliedSpeed_ && acceleration == appliedAccel_ && radius == appliedRadius_ &&
        height == appliedHeight_ && obstacleAvoidance == appliedAvoidance_ && agentType == appliedType_)
        return;
    if (agentType < 0 || agentType >= kNavAgentTypes) {
        logError("NavAgent on '", object().name(), "': agentType ", agentType, " is outside 0-", kNavAgentTypes - 1,
                 "; keeping ", appliedType_);
        agentType = appliedType_;
    }
    // One bad value puts both back: from 5 and 8, setting speed -1 and acceleration 12 ends at 5
    // and 8 again.
    if (!(std::isfinite(speed) && speed >= 0 && std::isfinite(acceleration) && acceleration >= 0)) {
        logError("NavAgent on '", object().name(), "': speed ", speed, " or acceleration ", acceleration,
                 " is not valid; keeping ", appliedSpeed_, " and ", appliedAccel_);
        speed = appliedSpeed_;
        acceleration = appliedAccel_;
    }
    // Starts from the live parameters, so whatever is not set below keeps its value.
    dtCrowdAgentParams p = nav.crowd()->state(*this)->params;
    p.updateFlags = crowdFlags_;
    p.maxSpeed = speed;
    p.maxAcceleration = acceleration;
    // A radius outside (0, 2] or a height that is not positive leaves the crowd's present value in
    // place.
    if (std::isfinite(radius) && radius > 0 && radius <= 2) p.radius = radius;
    if (std::isfinite(height) && height > 0) p.height = height;
    constexpr unsigned char kAvoid = DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    // Avoidance and separation switch together; the other bits come from crowdFlags_.
    p.updateFlags = static_cast<unsigned char>(obstacleAvoidance ? (p.updateFlags | kAvoid) : (p.updateFlags & ~kAvoid));
    const NavAgentType& type = nav.agentType(agentType);
    p.obstacleAvoidanceType = static_cast<unsigned char>(agentType);
    // The range never drops below the agent's diameter: with a type range of 1 and a radius of 0.6
    // it is 1.2.
    p.collisionQueryRange = std::max(type.queryRange, p.radius * 2);
    p.pathOptimizationRange = type.pathOptimizationRange;
    nav.crowd()->setParams(*this, p);
    appliedSpeed_ = speed;
    appliedAccel_ = acceleration;
    appliedRadius_ = radius;
    appliedHeight_ = height;
    appliedAvoidance_ = obstacleAvoidance;
    appliedType_ = agentType;
}

// Must run while the agent is in the crowd, since its state is read without a check.
void NavAgent::afterUpdate(NavWorld& nav, float dt) {
    const dtCrowdAgent* ag = nav.crowd()->state(*this);
    velocity_ = vec(ag->vel);
    const float stopAt = std::max(stoppingDistance, kArrived);
    // The path is never shorter than the straight line, so far-off agents skip the path sum.
    if (hasTarget_ && !arrived_ && !stopped_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->ncorners > 0 &&
        glm::distance(vec(ag->npos), destination_) <= stopAt && remainingDistance() <= stopAt) {
        arrived_ = true;
        halt(*nav.crowd(), *this);
        velocity_ = Vec3(0);
    }
    SceneObject& o = object();
    if (updatePosition) o.setPosition(vec(ag->npos));
    const Vec3 flat(velocity_.x, 0, velocity_.z);
    // Compares the squared speed, so below 0.01 horizontally the heading is kept. This also keeps
    // normalize away from a zero vector.
    if (updateRotation && glm::dot(flat, flat) > 1e-4f) {
        const Quat target = lookRotation(glm::normalize(flat));
        const Quat current = o.rotation();
        // q and -q are the same rotation, hence abs; min keeps rounding from pushing acos past 1.
        const float cosHalf = std::min(1.0f, std::abs(glm::dot(current, target)));
        const float angle = glm::degrees(2 * std::acos(cosHalf));
        const float maxTurn = angularSpeed * dt;
        // Turns at most angularSpeed degrees per second: at 120 and dt 0.05 the limit is 6
        // degrees, so a 90 degree turn advances by 6/90. Tiny angles snap to the target, which
        // avoids dividing by almost zero.
        o.setRotation(angle <= maxTurn || angle < 1e-3f ? target : glm::slerp(current, target, maxTurn / angle));
    }
    // Taken after this method's own moves, so applyParams reacts only to changes made by others.
    poseVersion_ = o.poseVersion();
}

}  // namespace quorvel
