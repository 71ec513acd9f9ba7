/*
 * Declares the rifle's component and the reload mode that decides how it reads the R key.
 * References and counters are public so describe() can expose them by name, while the steps of a
 * shot stay private and are reached through onFrame.
 */
#pragma once
// WeaponScript: the scoped rifle. It reads the controls every frame, fires one
// ray per shot from the muzzle, damages breakable targets, counts hits against
// the level's budget and decides the level by shooting.
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/EnumNames.h"
#include "platform/core/Ref.h"
#include "play/LevelHelpers.h"

namespace quorvel {

// Magazine asks for a reload while R is held; Single keeps loading after one press until full or
// interrupted.
enum class ReloadType : int { Magazine = 0, Single = 1 };

class WeaponScript : public Component {
    QUORVEL_COMPONENT(WeaponScript, Component)
public:
    Ref<AnimationController> a;
    Ref<CharacterMover> co;
    Ref<AudioSource> au;
    AssetRef<AudioClip> au_shot;
    // Overwritten at start by the AmmoManager's FinalAmmo when there is one.
    int magSize = 7;
    int mag = 0;
    float range = 0;
    float damage = 0;
    // Hits that damaged an unbroken target, compared with the level's number to decide a win.
    int objectShootvlaue = 0;
    int remainingfruits = 0;
    int shoots = 0;
    Ref<SceneObject> shootCursor;
    Ref<SceneObject> Candy;
    TemplateRef CandyPrefab;
    ReloadType loadType = ReloadType::Magazine;
    // Seconds between shots.
    float rof = 0.1f;
    float shotTimer = 0;
    bool automatic = false;
    bool aiming = false;
    bool jumping = false;
    bool reloading = false;
    float curSpeed = 0;
    float acceleration = 4;
    TemplateRef casing;
    Ref<SceneObject> casingSpawn;
    // Given in the axes of casingSpawn, not of the world.
    Vec3 casingForce{0};
    Ref<SceneObject> shootPoint;
    Ref<SceneObject> gunCamera;
    Ref<Text> AmmoText;
    Ref<Text> FruitText;
    std::vector<Ref<ParticleSystem>> ps;

    void onStart() override;
    void onFrame() override;

    void GamePlayCalculation();
    void GameFail();
    void Eject();
    void LoadMag();
    void LoadSingle();
    void NoAmmo(bool s);

private:
    void Shoot();
    void RayCastShoot();
    void CheckForAiming();
    void hitPerson();
};

}  // namespace quorvel

template <>
struct quorvel::EnumTraits<quorvel::ReloadType> {
    static constexpr std::array entries{std::pair{quorvel::ReloadType::Magazine, "Magazine"},
                                        std::pair{quorvel::ReloadType::Single, "Single"}};
};
