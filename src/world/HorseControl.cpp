/*
 * Steers a ridden horse from the input axes and lets it fall under gravity whether ridden or not.
 * onFrame reads input while canControll is set, moves the CharacterMover, then applies the fall;
 * LocomotionPlayer raises that flag once the rider is seated and lowers it on dismount.
 * onPhysicsStep copies the _speed, _strafe and _run left by onFrame to the animation controller.
 * Without a mover the horse can still turn, but neither walks nor falls.
 */
#include "world/HorseControl.h"

#include <algorithm>

#include "platform/anim/AnimationController.h"
#include "platform/core/ComponentLog.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterMover.h"
#include "world/CharacterSteps.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(HorseControl)

namespace {
// What the horse writes on its object's controller each physics step.
constexpr AnimParamWrite kSpeed{"Speed", AnimParamKind::Float}, kStrafe{"Strafe", AnimParamKind::Float},
    kRunning{"Running", AnimParamKind::Bool};
constexpr AnimParamWrite kWrites[] = {kSpeed, kStrafe, kRunning};
}  // namespace

void HorseControl::describe(TypeBuilder<HorseControl>& t) {
    t.field("_animator", &HorseControl::_animator)
        .field("_charCtrl", &HorseControl::_charCtrl)
        .field("moveDirection", &HorseControl::moveDirection)
        .field("_run", &HorseControl::_run)
        .field("canControll", &HorseControl::canControll)
        .field("_speed", &HorseControl::_speed)
        .field("_strafe", &HorseControl::_strafe)
        .field("_walkSpeed", &HorseControl::_walkSpeed)
        .field("rotationSpeed", &HorseControl::rotationSpeed)
        .field("gravity", &HorseControl::gravity)
        .field("speed", &HorseControl::speed)
        .field("backBone", &HorseControl::backBone)
        .field("horseSaddle", &HorseControl::horseSaddle);
    t.writesAnimParameters(kWrites);
    // Searches the object for its CharacterMover because _charCtrl is not filled until onStart.
    t.check([](const HorseControl& h, CheckContext& ctx) {
        if (!h.backBone) ctx.error("backBone: not set; a rider cannot be seated");
        if (!h.horseSaddle) ctx.error("horseSaddle: not set; a rider cannot be seated");
        if (!findDescendant(h.object(), "horseMountPoint")) ctx.error("no child \"horseMountPoint\" to mount from");
        if (!h.object().getComponent<CharacterMover>()) ctx.error("the object has no CharacterMover");
    });
}

void HorseControl::onStart() {
    _animator = Ref<AnimationController>(getComponent<AnimationController>());
    _charCtrl = Ref<CharacterMover>(getComponent<CharacterMover>());
    if (!_charCtrl) componentError(*this, "Start", "no CharacterMover on the object; the horse cannot move");
}

void HorseControl::onFrame() {
    const Input& in = Input::of(world());
    const float dt = time().delta;
    CharacterMover* mover = _charCtrl.get();
    if (canControll) {
        _run = in.key("LeftShift");
        _speed = in.axis("Vertical");
        _strafe = in.axis("Horizontal");
        if (mover && _speed > 0) mover->move(object().forward() * _walkSpeed * dt);
        // Backing up takes half the current pace: 1.5 units per second at a walk, 4 at a run.
        if (mover && _speed < 0) mover->move(object().forward() * (-_walkSpeed / 2) * dt);
        if (_strafe != 0) object().rotateLocal(Vec3(0, _strafe * rotationSpeed * dt, 0));
        // Set after the moves, so a change of gait takes effect on the next frame.
        _walkSpeed = _run ? 8.0f : 3.0f;
    } else {
        _speed = 0;
        _strafe = 0;
    }
    if (!mover) return;
    // The fall is scaled by speed: with gravity 10 and speed 6 it gains 60 units per second each
    // second, until moveDirection.y reaches -50 / 6, about -8.3. A speed of zero cannot be divided
    // by, so the plain limit applies then.
    mover->move(moveDirection * speed * dt);
    // Standing on the ground ends the fall; in the air it grows, but never without end.
    if (mover->isGrounded()) moveDirection.y = 0;
    else moveDirection.y = std::max(moveDirection.y - gravity * dt, speed > 0 ? -kMaxFall / speed : -kMaxFall);
}

void HorseControl::onPhysicsStep() {
    AnimationController* a = _animator.get();
    if (!a) return;
    a->setFloat(kSpeed.name, _speed);
    a->setFloat(kStrafe.name, _strafe);
    a->setBool(kRunning.name, _run);
}

}  // namespace quorvel
