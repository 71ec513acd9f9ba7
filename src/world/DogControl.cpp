#include "world/DogControl.h"

#include "platform/anim/AnimationController.h"
#include "platform/core/ComponentLog.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavWorld.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(DogControl)

namespace {
// What the dog writes on its object's controller each physics step.
constexpr AnimParamWrite kSpeed{"Speed", AnimParamKind::Float};
constexpr AnimParamWrite kWrites[] = {kSpeed};
}  // namespace

void DogControl::describe(TypeBuilder<DogControl>& t) {
    t.field("agent", &DogControl::agent)
        .field("state", &DogControl::state)
        .field("animator", &DogControl::animator)
        .field("Player", &DogControl::Player)
        .field("target", &DogControl::target)
        .field("moveDirection", &DogControl::moveDirection)
        .field("lookDirection", &DogControl::lookDirection)
        .field("alive", &DogControl::alive)
        .field("idling", &DogControl::idling)
        .field("gravity", &DogControl::gravity)
        .field("speed", &DogControl::speed);
    t.writesAnimParameters(kWrites);
    t.op("FSMach", &DogControl::FSMach).op("Idle", &DogControl::Idle).op("Follow", &DogControl::Follow);
}

void DogControl::onStart() {
    agent = Ref<NavAgent>(getComponent<NavAgent>());
    animator = Ref<AnimationController>(getComponent<AnimationController>());
    Player = Ref<SceneObject>(world().findWithTag("Player"));
    // The first Follow run sends the agent to `target`: the dog's own place, not the
    // world origin, which may lie off the mesh.
    target = object().position();
    if (!agent) {
        componentError(*this, "Start", "no NavAgent on the object; the dog stays put");
        return;
    }
    state = State::Follow;
    startRoutine(FSMach(), "FSMach");
    idling = true;
    state = State::Idle;
}

void DogControl::onPhysicsStep() {
    if (AnimationController* a = animator.get()) a->setFloat(kSpeed.name, speed);
}

Routine DogControl::FSMach() {
    while (alive) {
        if (state == State::Follow) Follow();
        else Idle();
        co_await nextFrame();
    }
}

void DogControl::Idle() {
    const NavAgent* a = agent.get();
    speed = (a && a->velocity() != Vec3(0)) ? 3.0f : 0.0f;
    if (!idling) state = State::Follow;
    idling = true;
}

void DogControl::Follow() {
    NavAgent* a = agent.get();
    SceneObject* player = Player.get();
    if (!a) return;
    // A player off the mesh (swimming, mid-jump, indoors) leaves the last destination as it
    // was, instead of an error line every frame.
    if (a->isOnNavMesh())
        if (auto onMesh = NavWorld::of(world()).samplePosition(target, kMeshReach)) a->setDestination(*onMesh);
    if (!player) {
        // Nothing to follow: one line per dog, back to waiting.
        if (!reportedNoPlayer_) componentError(*this, "Follow", "no object tagged \"Player\" to follow");
        reportedNoPlayer_ = true;
        state = State::Idle;
        return;
    }
    target = player->position();
    const float d = glm::distance(object().position(), target);
    if (d < 5) {
        speed = 0;
    } else {
        speed = 3;
        a->speed = 3;
    }
    if (d > 10) {
        speed = 6;
        a->speed = 6;
    }
    if (d > 20) state = State::Idle;
}

}  // namespace quorvel
