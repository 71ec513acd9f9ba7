#pragma once
// LocomotionPlayer: the village's third-person character (tagged "Player").
// On land the animation's root motion moves it; in water it moves itself.
// It walks through doorways, vaults walls, calls the dog and mounts horses
// (the mount and dismount waits are routines here; the horse steers itself).
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/media/AudioClip.h"

namespace quorvel {

class AnimationController;
class CharacterMover;
class AudioSource;

class LocomotionPlayer : public Component {
    QUORVEL_COMPONENT(LocomotionPlayer, Component)
public:
    Ref<SceneObject> currentHorse;  // the horse last seen; held from Mount to Dismount
    Ref<SceneObject> currentDoor;
    bool atDoor = false;
    Ref<SceneObject> mountPoint;    // currentHorse's "horseMountPoint"
    Vec3 moveDirection{0};          // per second, while swimming
    Ref<AnimationController> _animator;
    Ref<CharacterMover> _charCtrl;
    std::vector<AssetRef<AudioClip>> m_FootstepSoundsGround;
    std::vector<AssetRef<AudioClip>> m_FootstepSoundsWater;
    AssetRef<AudioClip> landingSound;
    Ref<AudioSource> m_AudioSource;
    bool _jump = false;
    bool _getOnHorse = false;
    bool _jumpOverObstcle = false;
    bool swimming = false;
    bool _run = false;
    bool ridingHorse = false;
    bool canRotate = true;
    bool holding = false;
    bool alive = true;
    bool waterWalk = false;
    float _speed = 0;
    float _strafe = 0;
    float gravity = 0;
    float health = 0;
    float _mouseX = 0;
    float tapTimeWindow = 0;
    int tapCount = 0;

    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onTriggerEnter(Shape& other) override;
    void onTriggerExit(Shape& other) override;

    void footStep();
    void landing();
    void TurnOffCollider();
    void TurnOnCollider();
    Routine getOnHorse();
    Routine getOffHorse();

    // Ray probes start this far above the character's feet.
    static constexpr float kProbeHeight = 1;
    // A swimmer is held at this height.
    static constexpr float kSwimCeiling = 8;

private:
    void frameUpdate();
    AnimationController* animator();
    void turnTowardCamera(float dt);
    bool passDoor();  // false: the rest of the frame is skipped
    void probe();
    void Mount(SceneObject& horse, SceneObject& point);
    void Dismount();
    void swim(float dt);
    RoutineHandle pendingMount_;
    RoutineHandle pendingDismount_;
};

}  // namespace quorvel
