#pragma once
// NavAgentType: how much work the crowd spends on the agents of one type
// (NavAgent::agentType). The defaults are the cheap settings measured on
// 1,000 wandering agents (docs/physics.md): arrivals as good as with the
// library's wide defaults at well under half the cost.

namespace quorvel {

struct NavAgentType {
    // Metres around an agent searched for neighbours to avoid and push.
    float queryRange = 2;
    // Metres ahead along the path that the visibility shortcut looks.
    float pathOptimizationRange = 15;
    // Velocity sampling of obstacle avoidance: directions per ring, rings, refinement passes.
    int avoidanceDivisions = 5;
    int avoidanceRings = 1;
    int avoidanceDepth = 3;
    // Each agent shortcuts its path by visibility one frame in this many (round-robin over agents).
    int visibilityEvery = 8;
    // An agent farther than a few steps from its next corner refreshes its corners one frame in
    // this many, steering straight at the corner it has in between (1 = every frame).
    int cornersEvery = 4;
};

inline constexpr int kNavAgentTypes = 8;

}  // namespace quorvel
