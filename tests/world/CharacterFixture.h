#pragma once
// Builders of the player, horse, camera and creature tests: a player on root motion,
// a horse with its back bone, saddle and mount point, a creature with body parts.
#include <memory>

#include "platform/core/SceneObject.h"
#include "support/TestWorld.h"

namespace quorvel {
class LocomotionPlayer;
class HorseControl;
class AnimationController;
class CharacterMover;
class Enemy;
class EnemySences;
class NavAgent;
class RigidBody;
struct AnimationGraph;
}  // namespace quorvel

namespace quorvel::test {

// Walks forward at 1.5 m/s by root motion while "Speed" > 0.1; every parameter the player writes.
std::shared_ptr<const AnimationGraph> playerController();

struct PlayerRig {
    SceneObject* object;
    LocomotionPlayer* player;
    AnimationController* animator;
    CharacterMover* mover;
    SceneObject* camera;
};
// A player at `at` facing +Z, root motion on, and a main camera behind it looking along +Z.
PlayerRig playerRig(TestWorld& t, Vec3 at);

struct HorseRig {
    SceneObject* object;
    HorseControl* horse;
    SceneObject* back;
    SceneObject* mountPoint;
};
// A horse named "horse" at `at` facing `yaw` degrees, standing on the ground.
HorseRig horseRig(TestWorld& t, Vec3 at, float yaw = 0);

struct CreatureRig {
    SceneObject* object;
    Enemy* enemy;
    EnemySences* sight;
    NavAgent* agent;
    AnimationController* animator;
    SceneObject* torso;
    SceneObject* head;
};
// A creature at `at` facing +Z with a 15-unit sight trigger and two kinematic parts
// (torso and head, each with a HitDetector) and a ragdoll collider that starts off.
CreatureRig creatureRig(TestWorld& t, Vec3 at, SceneObject* parent = nullptr);

// A dynamic sphere tagged "bullet" at `at` moving with `velocity`.
SceneObject* bullet(TestWorld& t, Vec3 at, Vec3 velocity);

}  // namespace quorvel::test
