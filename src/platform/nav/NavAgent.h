#pragma once
// NavAgent: moves its object over the navigation mesh towards a
// destination, steering around other agents. It joins the crowd while it is
// enabled and its object active, at the nearest point on the mesh.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace quorvel {

class NavWorld;

class NavAgent : public Component {
    QUORVEL_COMPONENT(NavAgent, Component)
public:
    float speed = 3.5f;          // m/s
    float angularSpeed = 120;    // deg/s turning towards the direction of travel
    float acceleration = 8;      // m/s^2
    float stoppingDistance = 0;  // stops this far from the destination
    float radius = 0.5f;
    float height = 2;
    bool updatePosition = true;
    bool updateRotation = true;
    // Steers around other agents (crowd avoidance and separation); off, agents pass through each other.
    bool obstacleAvoidance = true;
    // The crowd settings it uses (NavWorld::agentType, 0 to 7).
    int agentType = 0;

    // Plans a path to the nearest mesh point of `target`; false (with an error line)
    // when the agent or the target is off the mesh.
    bool setDestination(const Vec3& target);
    Vec3 destination() const { return destination_; }
    // The path request is still being answered by the crowd.
    bool pathPending() const;
    bool hasPath() const;
    // Along the path to the destination; infinity while unknown.
    float remainingDistance() const;
    bool isStopped() const { return stopped_; }
    void setStopped(bool stopped);
    Vec3 velocity() const { return velocity_; }
    // Moves the agent to the mesh point nearest `position` at once; false when off the mesh.
    bool warp(const Vec3& position);
    void resetPath();
    bool isOnNavMesh() const { return index_ >= 0; }


protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class NavWorld;
    friend class NavCrowd;
    void applyParams(NavWorld& nav);
    void afterUpdate(NavWorld& nav, float dt);
    bool requestTarget(NavWorld& nav);

    int region_ = -1, index_ = -1;  // crowd region and slot in it
    std::uint32_t serial_ = 0;      // order of joining: whose turn it is for the crowd's throttled work
    unsigned char crowdFlags_ = 0;  // the crowd work asked for, before throttling
    std::vector<std::pair<int, int>> ghosts_;  // region and slot of its ghosts near region edges
    int appliedType_ = 0;
    Vec3 destination_{0};
    Vec3 velocity_{0};
    bool stopped_ = false;
    bool stoppedApplied_ = false;
    bool hasTarget_ = false;
    bool arrived_ = false;
    std::uint64_t poseVersion_ = 0;
    float appliedSpeed_ = -1, appliedAccel_ = -1, appliedRadius_ = -1, appliedHeight_ = -1;
    bool appliedAvoidance_ = true;
};

}  // namespace quorvel
