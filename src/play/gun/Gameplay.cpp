/*
 * Runs a gun whose input, ammunition and reload animation depend on each other. Fire can be
 * reached from onFrame and from the button methods, and it does its own checks of delay, rounds
 * and reload, so callers need not repeat them. Reloading has two halves: DoReLoadGun starts the
 * animation, and ReLoadGun moves rounds from the reserve to the magazine. In between, isRelaoding
 * blocks firing and aiming, and it follows what the animator shows.
 */
#include "play/gun/Gameplay.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentLog.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "play/AmmoManager.h"
#include "play/HealthController.h"
#include "play/ListIndex.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Gameplay)

void Gameplay::describe(TypeBuilder<Gameplay>& t) {
    t.field("anim", &Gameplay::anim)
        .field("shootaudio", &Gameplay::shootaudio)
        .field("bulletsPermag", &Gameplay::bulletsPermag)
        .field("bulletsLeft", &Gameplay::bulletsLeft)
        .field("currentBullets", &Gameplay::currentBullets)
        .field("range", &Gameplay::range)
        .field("fireRate", &Gameplay::fireRate)
        .field("hitParticles", &Gameplay::hitParticles)
        .field("bulletImpact", &Gameplay::bulletImpact)
        .field("shootingMode", &Gameplay::shootingMode)
        .field("shootInput", &Gameplay::shootInput)
        .field("damage", &Gameplay::damage)
        .field("part", &Gameplay::part)
        .field("gunClip", &Gameplay::gunClip)
        .field("isRelaoding", &Gameplay::isRelaoding)
        .field("shootPoint", &Gameplay::shootPoint)
        .field("orignalPosition", &Gameplay::orignalPosition)
        .field("aimPosition", &Gameplay::aimPosition)
        .field("aodSpeed", &Gameplay::aodSpeed)
        .field("objectShootvlaue", &Gameplay::objectShootvlaue)
        .field("isFire", &Gameplay::isFire)
        .field("fireTimer", &Gameplay::fireTimer);
    t.op("FireNow", &Gameplay::FireNow)
        .op("FireStop", &Gameplay::FireStop)
        .op("ReLoadMyGunonButton", &Gameplay::ReLoadMyGunonButton)
        .op("ReLoadGun", &Gameplay::ReLoadGun)
        .op("GamePlayCalculation", &Gameplay::GamePlayCalculation);
    t.check([](const Gameplay& g, CheckContext& ctx) {
        // The shoot point is required because Fire gives up without it, before any effect plays or
        // a round is spent.
        if (!g.shootPoint) ctx.error("Gameplay.shootPoint is not set");
        if (!(g.range > 0)) ctx.error("Gameplay.range must be above 0");
        if (!(g.fireRate >= 0)) ctx.error("Gameplay.fireRate must not be negative");
        if (g.bulletsPermag < 1) ctx.error("Gameplay.bulletsPermag must be at least 1");
        if (g.bulletsLeft < 0) ctx.error("Gameplay.bulletsLeft must not be negative");
    });
}

namespace {
// The rotation that turns `from` onto `to` along the shortest arc (both unit length).
Quat fromToRotation(const Vec3& from, const Vec3& to) {
    // The cosine of the angle between the two, since both have length one.
    const float d = glm::dot(from, to);
    if (d < -0.9999f) {
        // Opposite: half a turn about any axis across `from`.
        Vec3 axis = glm::cross(Vec3{1, 0, 0}, from);
        // If `from` lies along X, the first cross product is zero and cannot be normalized, so Z
        // is used instead.
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Vec3{0, 0, 1}, from);
        axis = glm::normalize(axis);
        // A zero w with a unit axis is a half turn.
        return Quat{0, axis.x, axis.y, axis.z};
    }
    const Vec3 c = glm::cross(from, to);
    // Normalizing (1 + cos, cross) yields the half-angle quaternion without trigonometry. At 90
    // degrees d is 0 and the cross has length 1, giving w = 0.707. Near 180 degrees both parts
    // vanish, which is why that case is handled above.
    return glm::normalize(Quat{1 + d, c.x, c.y, c.z});
}
}  // namespace

void Gameplay::onStart() {
    anim = getComponent<AnimationController>();
    shootaudio = getComponent<AudioSource>();
    currentBullets = bulletsPermag;
    // The resting place that AimdownSight returns to, so it must be read before the first frame
    // moves the gun.
    orignalPosition = object().localPosition();
    // Called only for its side effect: a missing manager is reported at start and not at the first
    // hit.
    ammoManager("Start");
}

void Gameplay::onFrame() {
    const Input& input = Input::of(world());
    shootInput = shootingMode == ShootMode::Auto ? input.button("Fire1") : input.buttonDown("Fire1");
    // The input fires only while isFire is set, which FireNow does and FireStop undoes. An empty
    // magazine starts a reload instead, provided the reserve has rounds.
    if (shootInput && isFire) {
        if (currentBullets >= 1) Fire();
        else if (bulletsLeft >= 1) DoReLoadGun();
    }
    // Counts up and stops once it reaches fireRate, the seconds needed between shots. It starts at
    // zero, so the first shot also has to wait that long.
    if (fireTimer < fireRate) fireTimer += time().delta;
    AimdownSight();
}

// The buttons stay bound while the weapon switch hides this gun; a hidden gun neither fires nor reloads.
bool Gameplay::shown() const { return isActiveAndEnabled(); }

// Refreshing the flag here is what ends a reload: once the animator has left the reload state, the
// next physics step lets the gun fire again.
void Gameplay::onPhysicsStep() { isRelaoding = reloadStateShown(); }

// Current, or the destination of a cross-fade already started: a reload just
// asked for counts at once, so nothing fires or starts it again meanwhile.
bool Gameplay::reloadStateShown() const {
    AnimationController* a = anim.get();
    // Without a controller or a layer no reload can be showing, so the gun counts as ready.
    if (!a || !a->controller || a->layerCount() == 0) return false;
    return a->currentStateName(0) == kReloadState || a->isInNextState(0, kReloadState);
}

void Gameplay::FireNow() {
    // Set before the visibility test, so a hidden gun still remembers the button and can fire from
    // onFrame once it is shown.
    isFire = true;
    if (!shown()) return;
    if (currentBullets >= 1) Fire();
    else DoReLoadGun();
}

void Gameplay::FireStop() {
    isFire = false;
    if (!shown()) return;
    if (currentBullets >= 1) Fire();
    else DoReLoadGun();
}

void Gameplay::ReLoadMyGunonButton() {
    // Needs both a gap in the magazine and a round in the reserve; otherwise the animation would
    // play with nothing to move.
    if (shown() && currentBullets < bulletsPermag && bulletsLeft >= 1) DoReLoadGun();
}

void Gameplay::Fire() {
    if (fireTimer < fireRate || currentBullets < 1 || isRelaoding) return;
    SceneObject* muzzle = shootPoint.get();
    if (!muzzle) {
        componentError(*this, "Fire", "shootPoint is not set");
        return;
    }
    if (const std::optional<RaycastHit> hit = PhysicsWorld::of(world()).raycast(muzzle->position(), muzzle->forward(), range)) {
        if (SceneObject* target = hit->object.get()) {
            logInfo(target->name(), " is Found");
            showImpact(hit->point, hit->normal);
            HealthController* health = target->getComponent<HealthController>();
            // A target broken earlier in this frame is already going away.
            if (health && !health->broken()) {
                // Without an AmmoManager the hit is not counted, but the damage below still
                // applies.
                if (ammoManager("Fire")) {
                    objectShootvlaue = saturatingIncrement(objectShootvlaue);
                    logInfo("Object Shoot value is ", objectShootvlaue);
                }
                health->ApplyDamage(damage);
            }
            GamePlayCalculation();
        }
    }
    // From here on a miss is treated like a hit: animation, flash and sound play, the delay
    // restarts and one round is spent.
    if (AnimationController* a = anim.get()) a->crossFade("Fire", 0.01f, 0);
    if (ParticleSystem* flash = part.get()) flash->play();
    playShootSound();
    fireTimer = 0;
    currentBullets -= 1;
}

void Gameplay::showImpact(const Vec3& point, const Vec3& normal) {
    const float length = glm::length(normal);
    // A normal of almost no length would cause a division by zero, so straight up stands in for
    // it.
    const Vec3 n = length > 1e-6f ? normal / length : kUp;
    // The particles turn their up axis onto the surface normal, while the mark below turns its
    // forward axis. Both copies are given a delayed destroy, so repeated shots do not pile them
    // up.
    if (SceneObject* particles = platformInstantiate(world(), hitParticles, point, fromToRotation(kUp, n))) {
        if (ParticleSystem* system = particles->getComponentInChildren<ParticleSystem>()) system->play();
        world().destroy(particles, 1);
    }
    if (SceneObject* mark = platformInstantiate(world(), bulletImpact, point, fromToRotation(kForward, n)))
        world().destroy(mark, 2);
}

// Only starts the reload animation; the rounds do not change here. The early return keeps a second
// request from restarting it.
void Gameplay::DoReLoadGun() {
    if (isRelaoding) return;
    AnimationController* a = anim.get();
    if (!a) {
        componentError(*this, "DoReLoadGun", "no animation controller to reload with");
        return;
    }
    a->crossFade(kReloadState, 0.01f, 0);
    // Set now rather than at the next physics step: the frames in between neither fire nor reload again.
    isRelaoding = reloadStateShown();
}

void Gameplay::ReLoadGun() {
    if (bulletsLeft < 1) return;
    // Takes what fits or what is left, whichever is smaller. With a size of 30 and 12 loaded, a
    // reserve of 90 gives 18 (30 loaded, 72 left), while a reserve of 10 gives 10 (22 loaded, 0
    // left).
    const int n = std::min(bulletsLeft, bulletsPermag - currentBullets);
    // A magazine fuller than its size (scene data) takes nothing back out.
    if (n <= 0) return;
    bulletsLeft -= n;
    currentBullets += n;
}

void Gameplay::AimdownSight() {
    // A reload drops the aim even while the button is held; the gun slides back and returns to the
    // aim position afterwards.
    const bool aiming = Input::of(world()).button("Fire2") && !isRelaoding;
    const Vec3 target = aiming ? aimPosition : orignalPosition;
    // With aodSpeed 8 and a 0.02 s frame the gun covers 16 percent of the remaining way. The clamp
    // makes frames over 0.125 s land exactly on the target instead of beyond it.
    const float k = std::clamp(time().delta * aodSpeed, 0.0f, 1.0f);
    const Vec3 from = object().localPosition();
    object().setLocalPosition(from + (target - from) * k);
}

void Gameplay::playShootSound() {
    if (AudioSource* source = shootaudio.get()) playOnce(*source, gunClip);
}

// Only logs when the number is reached; it sets no win flag and ends no level.
void Gameplay::GamePlayCalculation() {
    const AmmoManager* ammo = ammoManager("GamePlayCalculation");
    if (ammo && objectShootvlaue >= ammo->FinalNoObjectToShoots) logInfo("Mission Complete");
}

AmmoManager* Gameplay::ammoManager(std::string_view op) {
    AmmoManager* ammo = AmmoManager::instance.get();
    // The flag is set on the first failure, so one gun logs this once however often it fires. The
    // lookup itself is repeated, so a manager enabled later is still picked up.
    if (!ammo && !ammoMissingReported_) {
        ammoMissingReported_ = true;
        componentError(*this, op, "no AmmoManager has been enabled; this gun's hits are not counted");
    }
    return ammo;
}

}  // namespace quorvel
