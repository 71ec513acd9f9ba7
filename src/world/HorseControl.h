#pragma once
// HorseControl: a horse ("horse") that a seated rider steers with the same axes
// the rider walks with; without a rider it stands and falls under its own gravity.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace quorvel {

class AnimationController;
class CharacterMover;

class HorseControl : public Component {
    QUORVEL_COMPONENT(HorseControl, Component)
public:
    Ref<AnimationController> _animator;
    Ref<CharacterMover> _charCtrl;
    Vec3 moveDirection{0};  // fall velocity before scaling by `speed`
    bool _run = false;
    bool canControll = false;
    float _speed = 0;
    float _strafe = 0;
    float _walkSpeed = 2;
    float rotationSpeed = 60;  // degrees per second at full deflection
    float gravity = 10;
    float speed = 6;
    Ref<SceneObject> backBone;     // carries the rider
    Ref<SceneObject> horseSaddle;  // the seated rider's rotation

    // The fall (moveDirection × speed) never grows past this many units per second.
    static constexpr float kMaxFall = 50;

    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;
};

}  // namespace quorvel
