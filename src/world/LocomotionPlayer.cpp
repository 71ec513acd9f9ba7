/*
 * Drives the player on foot, in water, through doors and on horseback. Each frame reads input,
 * turns the body toward the camera, then handles doors, the forward probe, dismounting and
 * swimming in that order; the physics step copies the resulting state to the animation controller.
 * Triggers set the door and water state that the frame code acts on. Mounting and dismounting each
 * change state at once and finish in a delayed routine, and starting one cancels the other's
 * pending routine. Root motion moves the character on land and is switched off while swimming or
 * seated.
 */
#include "world/LocomotionPlayer.h"

#include <algorithm>

#include "platform/anim/AnimationController.h"
#include "platform/core/ComponentLog.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/SceneSettings.h"
#include "platform/input/Input.h"
#include "platform/media/AudioSource.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "world/AnimalSounds.h"
#include "world/CharacterSteps.h"
#include "world/DogControl.h"
#include "world/DoorControl.h"
#include "world/HorseControl.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(LocomotionPlayer)

namespace {
// What the player writes on its object's controller each physics step.
constexpr AnimParamWrite kMouseX{"mouseX", AnimParamKind::Float}, kSpeed{"Speed", AnimParamKind::Float},
    kStrafe{"Strafe", AnimParamKind::Float}, kRun{"Run", AnimParamKind::Bool},
    kJumpOverObstcle{"JumpOverObstcle", AnimParamKind::Bool}, kOnHorse{"OnHorse", AnimParamKind::Bool},
    kHolding{"holding", AnimParamKind::Bool}, kSwingCount{"SwingCount", AnimParamKind::Int},
    kSwimming{"swimming", AnimParamKind::Bool};
constexpr AnimParamWrite kWrites[] = {kMouseX, kSpeed, kStrafe, kRun, kJumpOverObstcle,
                                      kOnHorse, kHolding, kSwingCount, kSwimming};
}  // namespace

void LocomotionPlayer::describe(TypeBuilder<LocomotionPlayer>& t) {
    t.field("currentHorse", &LocomotionPlayer::currentHorse)
        .field("currentDoor", &LocomotionPlayer::currentDoor)
        .field("atDoor", &LocomotionPlayer::atDoor)
        .field("mountPoint", &LocomotionPlayer::mountPoint)
        .field("moveDirection", &LocomotionPlayer::moveDirection)
        .field("_animator", &LocomotionPlayer::_animator)
        .field("_charCtrl", &LocomotionPlayer::_charCtrl)
        .field("m_FootstepSoundsGround", &LocomotionPlayer::m_FootstepSoundsGround)
        .field("m_FootstepSoundsWater", &LocomotionPlayer::m_FootstepSoundsWater)
        .field("landingSound", &LocomotionPlayer::landingSound)
        .field("m_AudioSource", &LocomotionPlayer::m_AudioSource)
        .field("_jump", &LocomotionPlayer::_jump)
        .field("_getOnHorse", &LocomotionPlayer::_getOnHorse)
        .field("_jumpOverObstcle", &LocomotionPlayer::_jumpOverObstcle)
        .field("swimming", &LocomotionPlayer::swimming)
        .field("_run", &LocomotionPlayer::_run)
        .field("ridingHorse", &LocomotionPlayer::ridingHorse)
        .field("canRotate", &LocomotionPlayer::canRotate)
        .field("holding", &LocomotionPlayer::holding)
        .field("alive", &LocomotionPlayer::alive)
        .field("waterWalk", &LocomotionPlayer::waterWalk)
        .field("_speed", &LocomotionPlayer::_speed)
        .field("_strafe", &LocomotionPlayer::_strafe)
        .field("gravity", &LocomotionPlayer::gravity)
        .field("health", &LocomotionPlayer::health)
        .field("_mouseX", &LocomotionPlayer::_mouseX)
        .field("tapTimeWindow", &LocomotionPlayer::tapTimeWindow)
        .field("tapCount", &LocomotionPlayer::tapCount);
    t.op("footStep", &LocomotionPlayer::footStep)
        .op("landing", &LocomotionPlayer::landing)
        .op("TurnOffCollider", &LocomotionPlayer::TurnOffCollider)
        .op("TurnOnCollider", &LocomotionPlayer::TurnOnCollider)
        .op("getOnHorse", &LocomotionPlayer::getOnHorse)
        .op("getOffHorse", &LocomotionPlayer::getOffHorse);
    t.writesAnimParameters(kWrites);
    // Everything in the village finds the player by that one object; a scene holding a
    // player component is a village scene. A model's own nodes do not count.
    t.sceneCheck([](const LocomotionPlayer&, const SceneObjects& objects, CheckContext& ctx) {
        // Counts exact name matches and gathers their paths, so two players are reported with both
        // places in parentheses. With none, the list stays empty and the message carries no
        // parentheses.
        std::size_t players = 0;
        std::string list;
        for (const SceneObject* o : objects) {
            if (o->name() != "Player") continue;
            ++players;
            list += (list.empty() ? " (" : ", ") + o->path();
        }
        if (players == 1) return;
        if (!list.empty()) list += ")";
        ctx.error("name \"Player\": the scene has " + std::to_string(players) + " objects of that name" + list +
                  "; a village scene needs exactly one");
    });
    t.check([](const LocomotionPlayer& p, CheckContext& ctx) {
        if (!p.object().getComponent<CharacterMover>()) ctx.error("the object has no CharacterMover");
        if (p.m_FootstepSoundsGround.empty()) ctx.error("m_FootstepSoundsGround: empty; a footstep plays nothing");
        if (p.waterWalk && p.m_FootstepSoundsWater.empty())
            ctx.error("m_FootstepSoundsWater: empty while waterWalk is on; a footstep plays nothing");
        // What the probe would mount: every object named "horse" must carry all of it.
        for (const auto& o : p.world().allObjects()) {
            // Covers each horse in the world, since the probe picks a horse by name alone and
            // could meet any of them. The later tests are guarded by horse so that a missing
            // HorseControl gives one error instead of a null access.
            if (!o || o->name() != "horse") continue;
            const std::string at = "horse '" + o->path() + "': ";
            const auto* horse = o->getComponent<HorseControl>();
            if (!horse) ctx.error(at + "no HorseControl");
            if (!findDescendant(*o, "horseMountPoint")) ctx.error(at + "no child \"horseMountPoint\"");
            if (horse && !horse->backBone) ctx.error(at + "HorseControl.backBone: not set");
            if (horse && !horse->horseSaddle) ctx.error(at + "HorseControl.horseSaddle: not set");
        }
    });
}

void LocomotionPlayer::onStart() {
    _animator = Ref<AnimationController>(getComponent<AnimationController>());
    _charCtrl = Ref<CharacterMover>(getComponent<CharacterMover>());
    m_AudioSource = Ref<AudioSource>(getComponent<AudioSource>());
    if (!_charCtrl) componentError(*this, "Start", "no CharacterMover on the object; swimming and riding do nothing");
}

void LocomotionPlayer::onFrame() { frameUpdate(); }

// The order matters: turning comes before the probe so that its rays follow the new heading, and
// passing a door comes before it so that they start from the new place.
void LocomotionPlayer::frameUpdate() {
    const Input& in = Input::of(world());
    const float dt = time().delta;
    _mouseX = in.axis("Mouse X");
    _speed = in.axis("Vertical");
    _strafe = in.axis("Horizontal");
    _run = in.key("LeftShift");
    if (canRotate) turnTowardCamera(dt);
    // A press of E with no door to use ends the frame here. The probe tests for E being held, so
    // mounting a horse or calling a dog happens on a following frame if the key is still down.
    if (in.keyDown("E") && !passDoor()) return;
    probe();
    // Holding F does not repeat the dismount, because Dismount clears ridingHorse.
    if (ridingHorse && in.key("F")) Dismount();
    if (!swimming) return;  // on land only root motion moves the character
    swim(dt);
}

void LocomotionPlayer::turnTowardCamera(float dt) {
    const Camera* cam = Camera::main(world());
    if (!cam) return;
    const Vec3 ahead = cam->object().forward();
    // A forward vector of almost no length cannot be normalized and would put invalid numbers into
    // the rotation.
    if (glm::dot(ahead, ahead) < 1e-12f) return;
    const Quat goal = lookRotation(glm::normalize(ahead));
    // Each frame covers a share of the remaining angle: 8% at a delta of 0.02. The clamp stops a
    // frame longer than a quarter second from turning past the goal.
    const Quat turned = glm::normalize(glm::slerp(object().rotation(), goal, std::clamp(4 * dt, 0.0f, 1.0f)));
    // Keeping the yaw alone stops the body from tilting when the camera looks up or down.
    object().setRotation(yawOnly(turned, object().rotation()));
}

// Returns false when there is no door to use, which makes frameUpdate stop for this frame. A door
// without a destination returns true after logging, so the rest of the frame still runs.
bool LocomotionPlayer::passDoor() {
    if (!atDoor) return false;
    SceneObject* door = currentDoor.get();
    if (!door) return false;
    const DoorControl* control = door->getComponent<DoorControl>();
    const SceneObject* to = control ? control->teleportTo.get() : nullptr;
    if (!to) {
        componentError(*this, "door", "'", door->path(), "' has no DoorControl with a teleportTo; nothing happens");
        return true;
    }
    object().setPosition(to->position());
    object().setRotation(to->rotation());
    // A mover that mounting has disabled is left alone here; TurnOnCollider brings it to the
    // object's position when it is enabled again.
    if (CharacterMover* m = _charCtrl.get(); m && m->enabled()) m->teleport(to->position());
    SceneSettings& settings = SceneSettings::of(world());
    settings.ambientIntensity = control->AmbIntens;
    settings.reflectionIntensity = control->ReflIntens;
    // Forgetting the door means another press does nothing until a doorway trigger is entered
    // again.
    currentDoor = {};
    return true;
}

void LocomotionPlayer::probe() {
    const Input& in = Input::of(world());
    PhysicsWorld& physics = PhysicsWorld::of(world());
    const Vec3 from = object().position() + Vec3(0, kProbeHeight, 0);
    const Vec3 ahead = object().forward();
    // With a wall within 1 unit, pressing Jump raises the flag if it was down, and the next probe
    // at the wall lowers it again. Away from walls the flag keeps its value until TurnOnCollider
    // clears it.
    if (auto wall = physics.raycast(from, ahead, 1); wall && wall->object && wall->object->compareTag("wall"))
        _jumpOverObstcle = in.buttonDown("Jump") && !_jumpOverObstcle;
    // This longer ray reports what it hits first, so an object standing in front of a horse or dog
    // hides it.
    auto hit = physics.raycast(from, ahead, 3);
    SceneObject* thing = hit ? hit->object.get() : nullptr;
    if (!thing) return;
    if (thing->name() == "horse" && !ridingHorse) {
        // A seated (or mounting) rider keeps the horse it mounted: no snapping, no swap.
        currentHorse = Ref<SceneObject>(thing);
        // The horse and its mount point are remembered as soon as they are looked at, before E is
        // held, because the mounting and dismounting routines read them later.
        SceneObject* point = findDescendant(*thing, "horseMountPoint");
        mountPoint = Ref<SceneObject>(point);
        if (in.key("E")) {
            if (point) Mount(*thing, *point);
            else componentError(*this, "Mount", "'", thing->path(), "' has no child \"horseMountPoint\"");
        }
    }
    if (thing->name() == "dog" && in.key("E")) {
        if (auto* dog = thing->getComponent<DogControl>()) dog->idling = false;
        else componentError(*this, "call", "'", thing->path(), "' has no DogControl");
        if (auto* calls = thing->getComponent<AnimalSounds>()) calls->PlaySound();
    }
}

// The horse parameter is unnamed because probe has already stored it in currentHorse, which
// getOnHorse reads after its wait.
void LocomotionPlayer::Mount(SceneObject&, SceneObject& point) {
    object().setPosition(point.position());
    object().setRotation(point.rotation());
    // Set before the routine starts, so that during the wait the probe can neither mount again nor
    // replace currentHorse.
    ridingHorse = true;
    TurnOffCollider();
    // Mounting again during the dismount wait: the old dismount must not switch the collider back on.
    if (pendingDismount_) stopRoutine(pendingDismount_);
    pendingDismount_ = {};
    // The handle is kept so that Dismount can cancel the seating. _getOnHorse reaches the
    // controller as "OnHorse" on the next physics step, well before the 1.6 seconds are over.
    pendingMount_ = startRoutine(getOnHorse(), "getOnHorse");
    _getOnHorse = true;
}

Routine LocomotionPlayer::getOnHorse() {
    co_await seconds(1.6);
    SceneObject* horse = currentHorse.get();
    // The horse may have gone during the wait; the rider is then left where Mount put it.
    if (!horse) co_return;
    // Root motion would otherwise shift the rider off the seat while the horse carries it.
    if (AnimationController* a = _animator.get()) a->applyRootMotion = false;
    HorseControl* control = horse->getComponent<HorseControl>();
    if (!control || !control->backBone || !control->horseSaddle) {
        componentError(*this, "getOnHorse", "'", horse->path(), "' lacks a HorseControl with backBone and horseSaddle");
        co_return;
    }
    // The horse starts obeying input only now, so it cannot walk off from under a rider who is
    // still mounting.
    control->canControll = true;
    SceneObject& back = *control->backBone.get();
    // Parented to the back bone, the rider follows both the horse's travel and the motion of its
    // back. The position comes from that bone, raised by 0.1, and the rotation from the saddle.
    object().setParent(&back, true);
    object().setPosition(back.position() + Vec3(0, 0.1f, 0));
    object().setRotation(control->horseSaddle->rotation());
}

void LocomotionPlayer::Dismount() {
    // Control of the horse and the riding state end at once; the collider and camera turning
    // return when getOffHorse finishes its wait.
    ridingHorse = false;
    _getOnHorse = false;
    if (AnimationController* a = _animator.get()) a->applyRootMotion = true;
    if (SceneObject* horse = currentHorse.get())
        if (auto* control = horse->getComponent<HorseControl>()) control->canControll = false;
    // F during the mount wait: the seat never comes after the rider has left it.
    if (pendingMount_) stopRoutine(pendingMount_);
    pendingMount_ = {};
    // Detached before the wait, so the horse no longer carries the rider along.
    object().setParent(nullptr, true);
    pendingDismount_ = startRoutine(getOffHorse(), "getOffHorse");
}

Routine LocomotionPlayer::getOffHorse() {
    const Ref<SceneObject> point = mountPoint;  // the horse left, not one the probe sees meanwhile
    co_await seconds(1.6);
    if (const SceneObject* p = point.get()) {
        // Clamping to 1 keeps a frame longer than 0.1 seconds from carrying the rider beyond the
        // mount point.
        const float f = std::clamp(10 * time().delta, 0.0f, 1.0f);
        // Linear: a spherical blend of positions as vectors breaks down near the world origin.
        object().setPosition(glm::mix(object().position(), p->position(), f));
        object().setRotation(glm::normalize(glm::slerp(object().rotation(), p->rotation(), f)));
    }
    // Comes last because it places the mover at the object's position, which the blend above has
    // just changed. It also runs when the mount point is gone, so the player gets the collider
    // back.
    TurnOnCollider();
}

void LocomotionPlayer::swim(float dt) {
    CharacterMover* mover = _charCtrl.get();
    if (!mover) return;
    const Input& in = Input::of(world());
    if (in.button("Jump")) {
        mover->move(Vec3(0, gravity / 2 * dt, 0));
        Vec3 p = object().position();
        // The height is read after the upward move, so a stroke that crosses the ceiling is put
        // back to exactly that height in the same frame.
        if (p.y >= kSwimCeiling) {
            p.y = kSwimCeiling;
            mover->teleport(p);
        }
    }
    // Full forward input swims at 2 units per second along the body's own axis; _strafe plays no
    // part in it.
    moveDirection = Vec3(0, 0, 2 * in.axis("Vertical"));
    // Sinking applies even while Jump is held. At a delta of 0.02 it is 0.4 × gravity units per
    // second, against the 0.5 × gravity that Jump lifts.
    moveDirection.y = -20 * gravity * dt;
    moveDirection = object().rotation() * moveDirection;
    mover->move(moveDirection * dt);
}

// Runs apart from the frame update and sends the latest stored state, so several steps in one
// frame repeat the same values.
void LocomotionPlayer::onPhysicsStep() {
    AnimationController* a = _animator.get();
    if (!a) return;
    a->setFloat(kMouseX.name, _mouseX, 0.3f, time().delta);
    a->setFloat(kSpeed.name, _speed);
    a->setFloat(kStrafe.name, _strafe);
    a->setBool(kRun.name, _run);
    a->setBool(kJumpOverObstcle.name, _jumpOverObstcle);
    a->setBool(kOnHorse.name, _getOnHorse);
    a->setBool(kHolding.name, holding);
    a->setInteger(kSwingCount.name, tapCount);
    a->setBool(kSwimming.name, swimming);
}

AnimationController* LocomotionPlayer::animator() {
    // A trigger can report before the first frame (the first physics step comes first).
    if (!_animator) _animator = Ref<AnimationController>(getComponent<AnimationController>());
    return _animator.get();
}

void LocomotionPlayer::onTriggerEnter(Shape& other) {
    SceneObject& o = other.object();
    if (o.compareTag("doorway")) {
        atDoor = true;
        currentDoor = Ref<SceneObject>(&o);
    }
    if (o.compareTag("underWater")) {
        swimming = true;
        // swim moves the character through the mover, so root motion must not add its own
        // movement. Leaving the water hands movement back to it.
        if (AnimationController* a = animator()) a->applyRootMotion = false;
    }
}

void LocomotionPlayer::onTriggerExit(Shape& other) {
    SceneObject& o = other.object();
    if (o.compareTag("doorway")) {
        currentDoor = {};
        atDoor = false;
    }
    if (o.compareTag("underWater")) {
        swimming = false;
        if (AnimationController* a = animator()) a->applyRootMotion = true;
    }
}

void LocomotionPlayer::footStep() {
    if (ridingHorse) return;
    const auto& clips = waterWalk ? m_FootstepSoundsWater : m_FootstepSoundsGround;
    AudioSource* source = m_AudioSource.get();
    // An empty list has no index to draw, so this must come before the random pick.
    if (clips.empty() || !source) return;
    const auto& clip = clips[static_cast<std::size_t>(Random::range(0, static_cast<int>(clips.size())))];
    // A slot in the list may have no clip assigned; drawing it makes that step silent.
    if (!clip) return;
    source->setClip(clip.asset);
    source->playOneShot(clip.asset);
}

void LocomotionPlayer::landing() {
    AudioSource* source = m_AudioSource.get();
    if (!source || !landingSound) return;
    source->setClip(landingSound.asset);
    source->playOneShot(landingSound.asset);
}

void LocomotionPlayer::TurnOffCollider() {
    if (CharacterMover* m = _charCtrl.get()) m->setEnabled(false);
    // Camera turning stops too, or it would pull the rider away from the rotation given by the
    // mount point and the saddle.
    canRotate = false;
}

void LocomotionPlayer::TurnOnCollider() {
    if (CharacterMover* m = _charCtrl.get()) {
        m->setEnabled(true);
        // Mounting and dismounting move the object directly while the mover is off, so the mover
        // is set to the object's present position before it is used again.
        m->teleport(object().position());
    }
    canRotate = true;
    _jumpOverObstcle = false;
}

}  // namespace quorvel
