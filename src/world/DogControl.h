#pragma once
// DogControl: a dog that waits until the player calls it (clearing `idling`),
// then follows the player on the navigation mesh, faster the farther it lags,
// and gives up once the player is more than 20 units away.
#include "platform/core/Component.h"
#include "platform/core/EnumNames.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace quorvel {

class NavAgent;
class AnimationController;

class DogControl : public Component {
    QUORVEL_COMPONENT(DogControl, Component)
public:
    enum class State : std::int32_t { Idle = 0, Follow = 1 };

    Ref<NavAgent> agent;
    State state = State::Idle;
    Ref<AnimationController> animator;
    Ref<SceneObject> Player;
    Vec3 target{0};  // the player's position at the previous Follow run
    Vec3 moveDirection{0};
    Vec3 lookDirection{0};
    bool alive = true;
    bool idling = false;  // the player's call clears it
    float gravity = 10;
    float speed = 6;  // the "Speed" parameter: 0, 3 or 6

    // How far from the player's last position a mesh point may lie to walk to.
    static constexpr float kMeshReach = 2;

    void onStart() override;
    void onPhysicsStep() override;

    Routine FSMach();
    void Idle();
    void Follow();

private:
    bool reportedNoPlayer_ = false;
};

template <>
struct EnumTraits<DogControl::State> {
    static constexpr std::array entries{std::pair{DogControl::State::Idle, "Idle"},
                                        std::pair{DogControl::State::Follow, "Follow"}};
};

}  // namespace quorvel
