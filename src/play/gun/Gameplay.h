#pragma once
// Gameplay: a self-contained gun with a magazine and a reserve, automatic or
// one-shot-per-press fire, a fire-rate limit, a reload carried out by its
// animation controller, aim-down-sight by sliding toward an aim position, and
// hit effects. It counts its hits on breakable targets against the level's
// target number but leaves completing the level to the rifle.
#include <string_view>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/EnumNames.h"
#include "platform/core/Ref.h"
#include "play/LevelHelpers.h"

namespace quorvel {

class AmmoManager;

enum class ShootMode : int { Auto = 0, semi = 1 };

class Gameplay : public Component {
    QUORVEL_COMPONENT(Gameplay, Component)
public:
    // The gun's reload state: both the cross-fade and the per-step test use it.
    static constexpr std::string_view kReloadState = "Reload";

    Ref<AnimationController> anim;
    Ref<AudioSource> shootaudio;
    int bulletsPermag = 30;
    int bulletsLeft = 0;
    int currentBullets = 0;
    float range = 0;
    float fireRate = 0.1f;
    TemplateRef hitParticles;
    TemplateRef bulletImpact;
    ShootMode shootingMode = ShootMode::Auto;
    bool shootInput = false;
    float damage = 20;
    Ref<ParticleSystem> part;
    AssetRef<AudioClip> gunClip;
    bool isRelaoding = false;
    Ref<SceneObject> shootPoint;
    Vec3 orignalPosition{0};
    Vec3 aimPosition{0};
    float aodSpeed = 8;
    int objectShootvlaue = 0;
    bool isFire = false;
    float fireTimer = 0;

    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;

    void FireNow();
    void FireStop();
    void ReLoadMyGunonButton();
    void ReLoadGun();
    void GamePlayCalculation();

private:
    void Fire();
    void DoReLoadGun();
    void AimdownSight();
    void playShootSound();
    void showImpact(const Vec3& point, const Vec3& normal);
    bool reloadStateShown() const;
    bool shown() const;
    // The enabled ammo manager; without one, a single error line per gun.
    AmmoManager* ammoManager(std::string_view op);
    bool ammoMissingReported_ = false;
};

}  // namespace quorvel

template <>
struct quorvel::EnumTraits<quorvel::ShootMode> {
    static constexpr std::array entries{std::pair{quorvel::ShootMode::Auto, "Auto"},
                                        std::pair{quorvel::ShootMode::semi, "semi"}};
};
