#pragma once
// FSM: a grazing animal on the navigation mesh. It wanders to random points
// near where it was created, stands and grazes for a while, and walks back
// when it strays more than 10 units; "walk" and "eat" cross-fade by whether
// its agent moves.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EnumNames.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace quorvel {

class NavAgent;

class FSM : public Component {
    QUORVEL_COMPONENT(FSM, Component)
public:
    enum class State : std::int32_t { Idle = 0, Search = 1, BackHome = 2, Flee = 3 };

    float gravity = 10;       // unused, kept for scene data
    float speed = 6;          // 2 while the agent moves, 0 while it stands
    float timer = 1;          // wander picks since the last rest
    float timeCheck = 0;      // game time of the last wander pick
    float idlingTime = 5;     // grazing seconds left
    float idleTimeReset = 5;  // grazing time of each rest
    bool alive = true;
    bool idling = false;
    bool iamACow = false;     // plays "walk" at double speed
    Ref<NavAgent> agent;
    State state = State::Idle;
    Vec3 target{0};
    Vec3 homePosition{0};
    Vec3 moveDirection{0};
    Vec3 lookDirection{0};
    std::vector<Vec3> SafePosition;

    // How far from the wander point a mesh point may lie to be taken.
    static constexpr float kSampleReach = 10;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

    Routine FSMach();
    void Search();
    void Idle();
    void BackHome();
    void Flee();

private:
    void runState();
    float distanceHome() const;
};

template <>
struct EnumTraits<FSM::State> {
    static constexpr std::array entries{std::pair{FSM::State::Idle, "Idle"}, std::pair{FSM::State::Search, "Search"},
                                        std::pair{FSM::State::BackHome, "BackHome"},
                                        std::pair{FSM::State::Flee, "Flee"}};
};

}  // namespace quorvel
