#pragma once
// NPC: a villager's work cycle. It walks (on its own character mover, along its
// forward direction, steering toward the goal) to its current workplace, snaps
// onto it, works there for a random time, then picks another workplace from
// `occupationArr`, never the one it has just left.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EnumNames.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace quorvel {

class CharacterMover;
class AnimationController;

class NPC : public Component {
    QUORVEL_COMPONENT(NPC, Component)
public:
    enum class State : std::int32_t { Idle = 0, Follow = 1, DoAction = 2, Talk = 3 };

    State state = State::Idle;
    Ref<CharacterMover> charContrl;
    Ref<AnimationController> animator;
    Ref<SceneObject> Player;
    Ref<SceneObject> occupationA;
    Ref<SceneObject> occupationB;
    Ref<SceneObject> occupationC;  // the first destination
    Ref<SceneObject> occupationD;
    Ref<SceneObject> occupationCurrent;
    Ref<SceneObject> prevOccupation;
    std::vector<Ref<SceneObject>> occupationArr;
    Vec3 target{0};
    Vec3 moveDirection{0};
    Vec3 lookDirection{0};
    bool alive = true;
    bool idling = false;
    bool talking = false;
    bool doingActionA = false;
    bool doingActionB = false;
    bool doingActionC = false;
    bool doingActionD = false;
    float gravity = 10;
    float speed = 6;
    float waitingTime = 0;
    float idlingTime = 3;
    float idleTimeReset = 3;
    float timeForWorkMin = 0;
    float timeForWorkMax = 0;

    void onStart() override;
    void onPhysicsStep() override;

    Routine FSMach();
    void Idle();
    void Follow();
    void DoAction();
    void Talk();
    void Moving();

    // Which of the four workplaces `o` is (0..3 for A..D), or -1.
    int workplaceIndex(const SceneObject* o) const;

private:
    void choose();
    // One error line per villager for broken workplace data; later ones are silent.
    void reportOnce(std::string_view op, std::string_view what);
    bool reported_ = false;
};

template <>
struct EnumTraits<NPC::State> {
    static constexpr std::array entries{std::pair{NPC::State::Idle, "Idle"}, std::pair{NPC::State::Follow, "Follow"},
                                        std::pair{NPC::State::DoAction, "DoAction"},
                                        std::pair{NPC::State::Talk, "Talk"}};
};

}  // namespace quorvel
