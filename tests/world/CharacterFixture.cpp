/*
 * Builds ready-made characters in a test world: a player with its camera, a horse with its mount
 * points, a creature with hit parts, and a bullet to shoot at it. Each rig function creates the
 * objects, adds the components with fixed sizes and returns plain pointers to the pieces a test
 * needs. The world keeps ownership, so a rig is valid only as long as its world. Apart from the
 * bullet, which syncs the physics world, nothing is stepped here, and a test can still adjust
 * fields before the first run.
 */
#include "world/CharacterFixture.h"

#include "anim/AnimFixture.h"
#include "platform/anim/AnimationController.h"
#include "platform/gfx/Camera.h"
#include "platform/media/AudioSource.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/BoxShape.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereShape.h"
#include "world/Enemy.h"
#include "world/EnemySences.h"
#include "world/HitDetector.h"
#include "world/HorseControl.h"
#include "world/LocomotionPlayer.h"
#include "world/WorldFixture.h"

namespace quorvel::test {

// Idle and Walk switch on Speed around 0.1 without a blend; at exactly 0.1 neither condition holds
// and the current state stays. The other parameters steer no transition and are declared so that
// code can set them and tests can read them. Walk carries a root track, which playerRig puts to
// use by turning root motion on.
std::shared_ptr<const AnimationGraph> playerController() {
    return controllerFrom(R"({
      "parameters": [{"name": "mouseX", "type": "float"}, {"name": "Speed", "type": "float"},
                     {"name": "Strafe", "type": "float"}, {"name": "Run", "type": "bool"},
                     {"name": "JumpOverObstcle", "type": "bool"}, {"name": "OnHorse", "type": "bool"},
                     {"name": "holding", "type": "bool"}, {"name": "SwingCount", "type": "int"},
                     {"name": "swimming", "type": "bool"}],
      "clips": {"Idle": {"length": 1, "loop": true},
                "Walk": {"length": 1, "loop": true, "root": [[0, 0, 0, 0], [1, 0, 0, 1.5]]}},
      "layers": [{"name": "Base", "default": "Idle", "states": [
        {"name": "Idle", "clip": "Idle",
         "transitions": [{"to": "Walk", "duration": 0,
                          "conditions": [{"param": "Speed", "mode": "greater", "value": 0.1}]}]},
        {"name": "Walk", "clip": "Walk",
         "transitions": [{"to": "Idle", "duration": 0,
                          "conditions": [{"param": "Speed", "mode": "less", "value": 0.1}]}]}]}]})");
}

PlayerRig playerRig(TestWorld& t, Vec3 at) {
    SceneObject* o = t.create("Player");
    o->setTag("Player");
    o->setLayer(8);
    o->setPosition(at);
    auto* mover = o->addComponent<CharacterMover>();
    mover->height = 1.8f;
    mover->radius = 0.35f;
    // Half of 1.8 is 0.9, so the capsule's bottom sits 0.02 above the object's origin and does not
    // start inside the ground.
    mover->center = Vec3(0, 0.92f, 0);
    auto* animator = o->addComponent<AnimationController>();
    animator->setController(playerController());
    animator->applyRootMotion = true;
    auto* player = o->addComponent<LocomotionPlayer>();
    player->gravity = 10;
    player->m_FootstepSoundsGround = {audioClip("step")};
    SceneObject* cam = t.create("Main Camera");
    cam->setTag("MainCamera");
    // Three units up and five behind. The camera is an object of its own, not a child, so it does
    // not move along with the player by itself.
    cam->setPosition(at + Vec3(0, 3, -5));
    cam->addComponent<Camera>();
    return {o, player, animator, mover, cam};
}

HorseRig horseRig(TestWorld& t, Vec3 at, float yaw) {
    SceneObject* o = t.create("horse");
    o->setPosition(at);
    o->setEuler(Vec3(0, yaw, 0));
    auto* mover = o->addComponent<CharacterMover>();
    mover->height = 1.9f;
    mover->radius = 0.5f;
    // The same 0.02 gap as the player's: 0.97 - 1.9 / 2.
    mover->center = Vec3(0, 0.97f, 0);
    SceneObject* back = t.create("back", o);
    back->setLocalPosition(Vec3(0, 1.4f, 0));
    SceneObject* saddle = t.create("saddle", back);
    saddle->setLocalEuler(Vec3(0, 0, 0));
    SceneObject* point = t.create("horseMountPoint", back);
    // Relative to the back bone, so -1.4 cancels the bone's height and the point lies at the
    // horse's ground level, 0.9 to its side.
    point->setLocalPosition(Vec3(-0.9f, -1.4f, 0));
    auto* horse = o->addComponent<HorseControl>();
    horse->backBone = Ref<SceneObject>(back);
    horse->horseSaddle = Ref<SceneObject>(saddle);
    return {o, horse, back, point};
}

// The position is set in world space, so it holds whatever the parent's own position.
CreatureRig creatureRig(TestWorld& t, Vec3 at, SceneObject* parent) {
    SceneObject* o = t.create("Creature", parent);
    o->setPosition(at);
    auto* trigger = o->addComponent<SphereShape>();
    trigger->isTrigger = true;
    trigger->radius = 15;
    auto* agent = o->addComponent<NavAgent>();
    agent->radius = 0.4f;
    agent->height = 1.6f;
    auto* animator = o->addComponent<AnimationController>();
    animator->setController(controllerFrom(R"({
      "parameters": [{"name": "Speed", "type": "int"}, {"name": "Aggressive", "type": "bool"},
                     {"name": "AttackId", "type": "int"}, {"name": "Resting", "type": "bool"},
                     {"name": "Feed", "type": "trigger"}, {"name": "Hited", "type": "trigger"}],
      "layers": [{"name": "Base", "states": [{"name": "Stand"}]}]})"));
    o->addComponent<AudioSource>();
    auto* sight = o->addComponent<EnemySences>();
    auto* enemy = o->addComponent<Enemy>();
    enemy->health = 100;
    enemy->m_FootstepSoundsGround = {audioClip("claw")};
    enemy->hitSound = {audioClip("grunt")};
    // Adds one body part that can be hit: a box of 0.5 with a kinematic body, which follows its
    // object instead of falling. The torso spans heights 0.75 to 1.25 and the head 1.45 to 1.95,
    // so a level shot can strike one without touching the other.
    auto part = [&](const char* name, Vec3 local, bool head) {
        SceneObject* p = t.create(name, o);
        p->setLocalPosition(local);
        p->addComponent<BoxShape>()->size = Vec3(0.5f);
        p->addComponent<RigidBody>()->isKinematic = true;
        p->addComponent<HitDetector>()->thisIsHead = head;
        return p;
    };
    SceneObject* torso = part("torso", Vec3(0, 1.0f, 0), false);
    SceneObject* head = part("head", Vec3(0, 1.7f, 0), true);
    // The ragdoll's own collider: off until death.
    auto* limp = torso->addComponent<SphereShape>();
    // Centred 0.6 above the ground, 1.0 - 0.4, and reaching into the torso box. It has to start
    // disabled, or it would catch shots meant for the hit parts.
    limp->radius = 0.3f;
    limp->center = Vec3(0, -0.4f, 0);
    limp->setEnabled(false);
    enemy->ragDallColliders = {Ref<Shape>(limp)};
    // The rig is filled by position, so this order must match the struct's fields.
    return {o, enemy, sight, agent, animator, torso, head};
}

// Without gravity the bullet keeps the height it was fired at, so a test can aim by position and
// velocity alone.
SceneObject* bullet(TestWorld& t, Vec3 at, Vec3 velocity) {
    SceneObject* b = t.create("Bullet");
    b->setTag("bullet");
    b->setPosition(at);
    b->addComponent<SphereShape>()->radius = 0.1f;
    auto* body = b->addComponent<RigidBody>();
    body->useGravity = false;
    // Brings the new shape and body into the physics world before the velocity is set. Tag,
    // position and radius are settled by then, so keep this order.
    PhysicsWorld::of(t.world()).sync();
    body->setVelocity(velocity);
    return b;
}

}  // namespace quorvel::test
