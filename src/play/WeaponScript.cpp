/*
 * Runs the rifle: each frame turns input into aiming, firing, reloading and animation parameters,
 * and each shot into a ray cast that may decide the level. Round and hit budgets come from
 * AmmoManager at start, so that manager must have picked them by then. A hit on a breakable target
 * leads to GamePlayCalculation and possibly a win; a hit on a "candy" object leads to hitPerson
 * and a failure. The win and fail flags in AmmoManager and the outcome held by GamePlay are
 * checked before a win is declared, so the first result stands. The failure screen comes later,
 * through a delayed GameFail.
 */
#include "play/WeaponScript.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/core/ComponentLog.h"
#include "play/AmmoManager.h"
#include "play/GamePlay.h"
#include "play/HealthController.h"
#include "play/ListIndex.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(WeaponScript)

namespace {
// What the rifle writes on `a` every frame; its registration declares the same list.
constexpr AnimParamWrite kAiming{"aiming", AnimParamKind::Bool}, kCurSpeed{"curSpeed", AnimParamKind::Float},
    kJumping{"jumping", AnimParamKind::Bool}, kReloading{"reloading", AnimParamKind::Bool},
    kGrounded{"grounded", AnimParamKind::Bool};
constexpr AnimParamWrite kWrites[] = {kAiming, kCurSpeed, kJumping, kReloading, kGrounded};
}  // namespace

void WeaponScript::describe(TypeBuilder<WeaponScript>& t) {
    t.field("a", &WeaponScript::a)
        .field("co", &WeaponScript::co)
        .field("au", &WeaponScript::au)
        .field("au_shot", &WeaponScript::au_shot)
        .field("magSize", &WeaponScript::magSize)
        .field("mag", &WeaponScript::mag)
        .field("range", &WeaponScript::range)
        .field("damage", &WeaponScript::damage)
        .field("objectShootvlaue", &WeaponScript::objectShootvlaue)
        .field("remainingfruits", &WeaponScript::remainingfruits)
        .field("shoots", &WeaponScript::shoots)
        .field("shootCursor", &WeaponScript::shootCursor)
        .field("Candy", &WeaponScript::Candy)
        .field("CandyPrefab", &WeaponScript::CandyPrefab)
        .field("loadType", &WeaponScript::loadType)
        .field("rof", &WeaponScript::rof)
        .field("shotTimer", &WeaponScript::shotTimer)
        .field("automatic", &WeaponScript::automatic)
        .field("aiming", &WeaponScript::aiming)
        .field("jumping", &WeaponScript::jumping)
        .field("reloading", &WeaponScript::reloading)
        .field("curSpeed", &WeaponScript::curSpeed)
        .field("acceleration", &WeaponScript::acceleration)
        .field("casing", &WeaponScript::casing)
        .field("casingSpawn", &WeaponScript::casingSpawn)
        .field("casingForce", &WeaponScript::casingForce)
        .field("shootPoint", &WeaponScript::shootPoint)
        .field("gunCamera", &WeaponScript::gunCamera)
        .field("AmmoText", &WeaponScript::AmmoText)
        .field("FruitText", &WeaponScript::FruitText)
        .field("ps", &WeaponScript::ps);
    // These strings are the names by which the operations are reached; "GameFail" is also the one
    // passed to invoke below, so the two must stay the same.
    t.op("GamePlayCalculation", &WeaponScript::GamePlayCalculation)
        .op("GameFail", &WeaponScript::GameFail)
        .op("Eject", &WeaponScript::Eject)
        .op("LoadMag", &WeaponScript::LoadMag)
        .op("LoadSingle", &WeaponScript::LoadSingle);
    // `a` is filled in onStart with the first controller at or below the rifle.
    t.writesAnimParametersFirstBelow(kWrites);
    // The comparisons are negated on purpose: a NaN fails every comparison, so !(x > 0) reports
    // it, while x <= 0 would let it through.
    t.check([](const WeaponScript& w, CheckContext& ctx) {
        if (!w.shootPoint) ctx.error("WeaponScript.shootPoint is not set");
        if (!(w.range > 0)) ctx.error("WeaponScript.range must be above 0");
        if (!(w.damage > 0)) ctx.error("WeaponScript.damage must be above 0");
        if (!(w.rof >= 0)) ctx.error("WeaponScript.rof must not be negative");
        if (!w.CandyPrefab) ctx.error("WeaponScript.CandyPrefab is not set");
    });
}

namespace {
void setText(const Ref<Text>& text, int value) { quorvel::setText(text, std::to_string(value)); }
// Seconds of `state` on the base layer (cross-fades are given as a share of it).
float stateLength(const AnimationController& anim, std::string_view state) {
    // With no graph, no layers or no such state the length counts as 1, so the fade in Shoot
    // becomes 0.02 s; a 0.5 s state gives 0.01 s.
    const AnimationGraph* c = anim.controller.get();
    if (!c || c->layers.empty()) return 1;
    const int i = c->layers[0].findState(state);
    return i < 0 ? 1.0f : c->layers[0].states[static_cast<std::size_t>(i)].length();
}
}  // namespace

void WeaponScript::onStart() {
    Candy = world().findWithTag("Player");
    a = object().getComponentInChildren<AnimationController>();
    au = getComponent<AudioSource>();
    AmmoManager* ammo = AmmoManager::instance.get();
    if (!ammo) {
        componentError(*this, "Start", "no AmmoManager has been enabled; the magazine stays at ", magSize);
    } else {
        magSize = ammo->FinalAmmo;
    }
    mag = magSize;
    // The list is rebuilt from the rifle's own children, so entries already in the field are
    // dropped rather than emitting as well.
    ps.clear();
    for (ParticleSystem* p : object().getComponentsInChildren<ParticleSystem>()) ps.emplace_back(p);
    setText(AmmoText, mag);
    remainingfruits = ammo ? ammo->FinalNoObjectToShoots : 0;
    setText(FruitText, remainingfruits);
}

void WeaponScript::onFrame() {
    const Input& input = Input::of(world());
    const float dt = time().delta;
    // The timer drops before the fire test and restarts from rof, without carrying over the time
    // it overshot. With rof 0.1 and frames of 0.04 s it reads 0.06, 0.02, -0.02, so a held
    // automatic fires on every third frame, 0.12 s apart.
    if (shotTimer > 0) shotTimer -= dt;
    if (!co) co = object().getComponentInParent<CharacterMover>();

    const bool moving = input.axis("Horizontal") != 0 || input.axis("Vertical") != 0;
    float speedTarget = 0;
    // Sprinting rules out both aiming and firing, since the trigger is read only in the other
    // branch; the shot timer still runs down meanwhile.
    if (moving && input.key("LeftShift")) {
        speedTarget = 2;
        aiming = false;
    } else {
        speedTarget = moving ? 1.0f : 0.0f;
        aiming = input.key("Mouse1");
        const bool fire = automatic ? input.key("Mouse0") : input.keyDown("Mouse0");
        // A paused level (time scale 0) lands no shots.
        if (mag >= 1 && fire && shotTimer <= 0 && time().timeScale > 0) {
            Shoot();
            shotTimer = rof;
        }
    }
    jumping = input.key("Space");
    // In Single mode a press of R latches reloading until the magazine is full or a mouse button
    // interrupts it. The clearing test comes second, so holding R with a full magazine leaves it
    // false. In the other mode reloading simply follows the key.
    if (loadType == ReloadType::Single) {
        if (input.key("R")) reloading = true;
        if (mag == magSize || input.key("Mouse0") || input.key("Mouse1")) reloading = false;
    } else {
        reloading = input.key("R");
    }
    // Moves a share of the remaining gap each frame. With acceleration 5 and a 0.02 s frame the
    // share is 0.1, so from 0 towards 1 the speed goes 0.1, then 0.19. The clamp keeps a long
    // frame from overshooting the target.
    curSpeed += (speedTarget - curSpeed) * std::clamp(dt * acceleration, 0.0f, 1.0f);
    if (AnimationController* anim = a.get()) {
        anim->setBool(kAiming.name, aiming);
        anim->setFloat(kCurSpeed.name, curSpeed);
        anim->setBool(kJumping.name, jumping);
        anim->setBool(kReloading.name, reloading);
        const CharacterMover* mover = co.get();
        // Without a mover above it the rifle counts as grounded, so the animation does not get
        // stuck in an airborne state.
        anim->setBool(kGrounded.name, mover ? mover->isGrounded() : true);
    }
    CheckForAiming();
}

void WeaponScript::Shoot() {
    shoots = saturatingIncrement(shoots);
    // The ray is cast before the round is taken off, so when the last round wins the level, isWin
    // is already set by the time the magazine reads 0 and a later Eject starts no failure.
    RayCastShoot();
    if (AnimationController* anim = a.get()) {
        const char* state = aiming ? "AimShoot" : "Shoot";
        anim->crossFade(state, 0.02f * stateLength(*anim, state), 0);
    }
    if (mag >= 1) --mag;
    setText(AmmoText, mag);
    logInfo("Ammo decrease by ", mag);
    if (au_shot && au) playOnce(*au, au_shot);
    for (const auto& p : ps)
        if (ParticleSystem* system = p.get()) system->emit(10);
}

void WeaponScript::RayCastShoot() {
    SceneObject* muzzle = shootPoint.get();
    if (!muzzle) {
        componentError(*this, "RayCastShoot", "shootPoint is not set");
        return;
    }
    SceneObject* hit = platformRaycastObject(world(), muzzle->position(), muzzle->forward(), range);
    if (!hit) return;
    // Held through a Ref because the damage and the win handling below run before the tag test and
    // may take the object away; the test then sees null instead of a stale pointer.
    Ref<SceneObject> target = hit;
    // Counts hits on unbroken targets, whether or not the hit breaks them. The broken() test keeps
    // a target that lingers until the end of the frame from counting again. What remains is
    // recomputed from the budget: 5 needed and 2 hits leave 3.
    if (HealthController* health = hit->getComponent<HealthController>(); health && !health->broken()) {
        health->ApplyDamage(damage);
        objectShootvlaue = saturatingIncrement(objectShootvlaue);
        const AmmoManager* ammo = AmmoManager::instance.get();
        remainingfruits = (ammo ? ammo->FinalNoObjectToShoots : 0) - objectShootvlaue;
        setText(FruitText, remainingfruits);
        GamePlayCalculation();
    }
    if (SceneObject* still = target.get(); still && still->compareTag("candy")) hitPerson();
}

// Swaps the person for the falling copy and settles the failure at once, leaving only its screen
// for later. The person replaced is child 0 of the current level object, whichever "candy" object
// the ray met.
void WeaponScript::hitPerson() {
    GamePlay* level = GamePlay::instance.get();
    if (!level) {
        componentError(*this, "RayCastShoot", "no GamePlay in the scene; the person hit is ignored");
        return;
    }
    level->playScarmSound();
    if (SceneObject* levelObject = level->currentLevelObject())
        if (SceneObject* person = levelObject->child(0)) {
            const Vec3 at = person->position();
            person->setActive(false);
            // The copy is created with the identity rotation; FallenPerson turns the chosen outfit
            // to match the person instead. That lookup also goes through child 0, so the person
            // must stay in that place when switched off.
            platformInstantiate(world(), CandyPrefab, at, Quat{1, 0, 0, 0});
        }
    if (AmmoManager* ammo = AmmoManager::instance.get()) ammo->isFail = true;
    // The hit decides the failure now (a time-over in the next 3 s does not win over it).
    level->decideFailure();
    invoke("GameFail", 3);
}

void WeaponScript::GamePlayCalculation() {
    AmmoManager* ammo = AmmoManager::instance.get();
    if (!ammo) {
        componentError(*this, "GamePlayCalculation", "no AmmoManager has been enabled");
        return;
    }
    // Further hits after the budget is met also pass this test, so the outcome check below is what
    // stops a second completion.
    if (objectShootvlaue < ammo->FinalNoObjectToShoots) return;
    // The first outcome decides: a level already won or lost (person hit, "fall", time-over) is
    // not completed (again).
    GamePlay* level = GamePlay::instance.get();
    if (ammo->isWin || ammo->isFail || (level && level->decided())) return;
    if (level)
        if (SceneObject* levelObject = level->currentLevelObject())
            if (SceneObject* person = levelObject->child(0))
                if (AnimationController* anim = person->getComponent<AnimationController>()) anim->setBool("win", true);
    // Set before the missing-level exit, so later hits stop at the check above and Eject sees a
    // win even with no GamePlay present.
    ammo->isWin = true;
    logInfo("Mission Complete");
    if (!level) {
        componentError(*this, "GamePlayCalculation", "no GamePlay in the scene");
        return;
    }
    level->LevelComplete();
}

// Runs 3 seconds after a person is hit or an empty magazine ejects, and judges the level as it
// stands then, so an outcome reached during the wait is kept.
void WeaponScript::GameFail() {
    GamePlay* level = GamePlay::instance.get();
    // A level already decided (won, failed or timed out) takes no second outcome; a person hit
    // decided it already and waits for this call to show its screen.
    if (level && level->decided() && !level->failureScreenPending()) return;
    logInfo("Mission Aborted");
    if (!level) {
        componentError(*this, "GameFail", "no GamePlay in the scene");
        return;
    }
    level->GameFailed();
}

void WeaponScript::Eject() {
    // Handled ahead of the casing checks so that a rifle without a casing or spawn point still
    // fails the level when it runs dry.
    if (mag == 0) {
        NoAmmo(true);
        logInfo("Eject");
        const AmmoManager* ammo = AmmoManager::instance.get();
        if (!ammo || !ammo->isWin) invoke("GameFail", 3);
    }
    SceneObject* spawn = casingSpawn.get();
    if (!casing || !spawn) return;
    SceneObject* copy = platformInstantiate(world(), casing, spawn->position(), spawn->rotation());
    if (!copy) return;
    if (RigidBody* body = copy->getComponent<RigidBody>()) {
        // The force is given in the spawn point's axes and rotated into the world. The random
        // factor varies its strength but not its direction: a force of 100 lands between 90 and
        // 110.
        const Vec3 local = casingForce * Random::range(0.9f, 1.1f);
        body->addForce(spawn->rotation() * local, ForceMode::Force);
    }
    // Attached to the rifle only after being placed and pushed in world terms, so the casing moves
    // along with it until it is detached.
    copy->setParent(&object(), true);
}

void WeaponScript::LoadMag() {
    mag = magSize;
    NoAmmo(false);
}

// A magazine holds no more than its size, however many reload events fire.
void WeaponScript::LoadSingle() { mag = std::min(mag + 1, std::max(magSize, mag)); }

// Layer 1 of the controller serves as the empty-magazine pose: Eject gives it full weight at zero
// rounds and LoadMag takes it away again.
void WeaponScript::NoAmmo(bool s) {
    if (AnimationController* anim = a.get()) anim->setLayerWeight(1, s ? 1.0f : 0.0f);
}

// Runs at the end of onFrame, once aiming is settled, and writes both values every frame. A field
// of view or cursor state set elsewhere is therefore overwritten on the rifle's next frame.
void WeaponScript::CheckForAiming() {
    SceneObject* holder = gunCamera.get();
    if (Camera* camera = holder ? holder->getComponent<Camera>() : nullptr)
        camera->fieldOfView = aiming ? 48.0f : 60.0f;
    if (SceneObject* cursor = shootCursor.get())
        if (Image* image = cursor->getComponent<Image>()) image->setEnabled(!aiming);
}

}  // namespace quorvel
