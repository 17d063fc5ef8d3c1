#pragma once
// The combat kit's weapon. It never decides when to fire: its owner (a soldier, a turret or a
// top-down character) calls Shoot, Reload or a melee operation, and the weapon aims, spends
// ammunition, launches bullets from its pool or fires beams, plays its effects and sounds, runs
// the reload timer and keeps the owner's ammunition display up to date.
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvWeapon : public rs::Component {
public:
    // Kinds of weapon. The four bullet kinds behave identically here; the bullet template decides
    // what a rocket is.
    enum WT : int { Pistol = 0, Rifle = 1, Minigun = 2, RocketLauncher = 3, Melee = 4, Laser = 5 };

    std::string WeaponName = "Rifle";
    WT Type = Rifle;
    bool useIK = true;
    float MeleeRadius = 1;
    int meleeDamage = 1;
    std::vector<rs::Ref<rs::Entity>> meleeFinalTarget;
    int BulletsPerShoot = 1;
    int BulletDamage = 20;
    float tempModFactor = 0;
    float BulletSize = 1;
    float BulletSpeed = 1;
    float BulletAccel = 0;
    int Bullets = 10;
    int ActualBullets = 10;
    int Clips = 3;
    int ActualClips = 3;
    float ReloadTime = 1;
    bool playReloadAnim = true;
    float ActualReloadTime = 0;
    float bulletTimeToLive = 3;
    bool Reloading = false;
    float FireRate = 0.1f;
    float AccDiv = 0;
    float radialAngleDirection = 0;
    float shootingNoise = 25;
    bool useQuickReload = true;
    rs::Vec2 HUDquickReloadTimes{0, 0};
    bool quickReloadActive = false;
    float shootShakeFactor = 2;
    rs::Ref<rs::Entity> ShootFXPos;
    rs::Ref<rs::Entity> BulletPrefab;
    rs::Ref<rs::Entity> ShootFXFLash;
    rs::Ref<rs::Light> ShootFXLight;
    rs::Ref<rs::Renderer> LaserSight;
    // The camera found by name at start (a component that implements KvCameraShaker, see
    // kv_camera_shaker.h): shaken by shots of owners without a camera of their own when it has
    // no view to ask.
    rs::Ref<rs::Component> playerCamera;
    rs::Ref<rs::Entity> laserBeamPrefab;
    std::vector<rs::Ref<rs::Entity>> actualBeams;
    float laserWidthFactor = 1;
    float laserLiveTime = 1;
    bool generatesBloodDamage = true;
    rs::Ref<rs::Entity> laserHitVFX;
    std::vector<rs::Ref<rs::Entity>> actualLaserHits;
    rs::Ref<rs::Entity> ShootTarget;
    rs::Ref<rs::Entity> Player;
    std::vector<rs::AudioClipRef> ShootSFX;
    rs::AudioClipRef ReloadSFX;
    rs::Ref<rs::AudioSource> Audio;
    float AutoAimAngle = 7.5f;
    float AutoAimDistance = 10;
    rs::Vec3 EnemyTargetAuto{0};
    rs::Vec3 FinalTarget{0};
    bool updateHUD = true;
    rs::SpriteRef WeaponPicture;
    rs::Ref<rs::Entity> HUDWeaponPicture;
    rs::Ref<rs::Entity> HUDWeaponBullets;
    rs::Ref<rs::Entity> HUDWeaponBulletsBar;
    rs::Ref<rs::Entity> HUDWeaponClips;
    rs::Ref<rs::Entity> HUDquickRelaodMarker;
    rs::Ref<rs::Entity> HUDquickRelaodZone;
    bool usePooling = true;
    std::vector<rs::Ref<rs::Entity>> GameBullets;
    rs::Ref<rs::Entity> BulletsParent;
    int ActualGameBullet = 0;
    rs::Ref<rs::Entity> Muzzle;
    bool AIWeapon = false;
    rs::Ref<rs::Entity> AIEnemyTarget;
    bool turretWeapon = false;
    int team = 0;

    // Owners' operations.
    void Shoot();
    void Reload();
    void PositiveReload();
    void TryQuickReload();
    void CancelReload();
    void AIReload();
    void WeaponEndReload();
    void LoadAmmo(int LoadType);
    void UpdateWeaponGUI();
    void UpdateWeaponGUI(rs::Entity* weapPic);
    void SetupQuickReload();
    void TurnOffLaser();
    void AttackMelee();
    void AIAttackMelee(rs::Vec3 playerPos, rs::Entity* targetGO);

    // Steps of Shoot and the melee operations.
    void AutoAim();
    void AIAutoAim();
    void PlayShootAudio();
    void EmitParticles(rs::Entity* particles);

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

    // Bullets (or beams) fired per shot and the magazine size as the weapon uses them: a designer
    // value of 0 counts as 1, so no shot divides by zero or indexes an empty pool.
    int shotSize() const { return BulletsPerShoot < 1 ? 1 : BulletsPerShoot; }
    int magazineSize() const { return Bullets < 1 ? 1 : Bullets; }

private:
    void BuildPool();
    void BuildBeams();
    void LaunchBullet();
    void PreparePhysics(rs::Entity& shot);
    void FireBeam();
    void AfterLaunch();
    void FlashLight();
    void ShakeCamera();
    void AimAlongMuzzle();
    void RefreshDisplay();
    rs::Vec3 MuzzlePosition() const;
    void HitWithMelee(rs::Entity& target);

    rs::Ref<rs::Entity> beamsParent_;
    uint32_t shotLayers_ = 0;
};

}  // namespace game
