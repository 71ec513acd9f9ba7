#pragma once
// Enemy: a hostile creature's state machine. It patrols its waypoints, idles,
// rests when tired, turns aggressive once its EnemySences sees the player,
// attacks within reach, feeds on a fallen player and dies as a ragdoll.
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/EnumNames.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/media/AudioClip.h"

namespace quorvel {

class NavAgent;
class Shape;
class RigidBody;
class AudioSource;
class AnimationController;
class EnemySences;
class LocomotionPlayer;

class Enemy : public Component {
    QUORVEL_COMPONENT(Enemy, Component)
public:
    enum class State : std::int32_t { Idle = 0, Patrol = 1, Attack = 2, Aggro = 3, Feed = 4, Rest = 5 };

    Ref<NavAgent> agent;
    std::vector<Ref<Shape>> ragDallColliders;  // switched on at death
    std::vector<Ref<RigidBody>> rigidBodies;   // every body below; dynamic at death
    std::vector<AssetRef<AudioClip>> aggroSound;
    std::vector<AssetRef<AudioClip>> hitSound;
    std::vector<AssetRef<AudioClip>> m_FootstepSoundsGround;
    Ref<AudioSource> m_AudioSource;
    std::vector<Ref<SceneObject>> waypoint;
    Ref<SceneObject> restPoint;
    AssetRef<AudioClip> feedingSound;
    float attackTime = 1;
    float attackTimeReset = 1;
    float health = 0;
    float idlingTime = 3;
    float idleTimeReset = 3;
    float walkRadius = 10;
    int speed = 6;  // the "Speed" parameter: 0 stand, 1 walk, 2 run
    int attackID = 0;
    int currentWaypoint = 0;
    float timer = 1;
    float timeCheck = 0;
    float fatigue = 0;
    bool resting = false;
    bool canRest = false;
    bool feeding = false;
    bool aggro = false;
    bool alive = true;
    bool idling = false;
    Ref<EnemySences> mySences;
    Ref<AudioSource> source;
    Ref<LocomotionPlayer> playerScript;
    State state = State::Idle;
    Ref<AnimationController> _animator;
    Ref<SceneObject> Player;
    Vec3 target{0};
    Vec3 moveDirection{0};
    Vec3 lookDirection{0};

    // Tiredness that sends a creature that may rest to its rest point.
    static constexpr float kFatigueLimit = 20;

    void onEnable() override;
    void onStart() override;
    void onPhysicsStep() override;

    Routine FSMach();
    void Patrol();
    void Attack();
    void Idle();
    void Aggro();
    void Rest();
    void Feed();
    void Moving();
    void SwitchToAttack();
    void Die();
    void EnemySounds();
    void ApplyDamage(float dmg);
    void footStep();

private:
    void takeCompanions();
    void turnAggressive();
    void tire();
    float distanceToPlayer() const;
    void play(const std::vector<AssetRef<AudioClip>>& clips);
    void setAgentSpeed(float s);
};

template <>
struct EnumTraits<Enemy::State> {
    static constexpr std::array entries{
        std::pair{Enemy::State::Idle, "Idle"},     std::pair{Enemy::State::Patrol, "Patrol"},
        std::pair{Enemy::State::Attack, "Attack"}, std::pair{Enemy::State::Aggro, "Aggro"},
        std::pair{Enemy::State::Feed, "Feed"},     std::pair{Enemy::State::Rest, "Rest"}};
};

}  // namespace quorvel
