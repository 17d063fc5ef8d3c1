#include "game/kitweapons/kv_weapon.h"

#include "platform/core/engine.h"
#include "platform/core/entity.h"

namespace game {

RS_COMPONENT(KvWeapon, "KvWeapon") {
    t.field("WeaponName", &KvWeapon::WeaponName);
    t.field("Type", &KvWeapon::Type);
    t.field("useIK", &KvWeapon::useIK);
    t.field("MeleeRadius", &KvWeapon::MeleeRadius);
    t.field("meleeDamage", &KvWeapon::meleeDamage);
    t.field("meleeFinalTarget", &KvWeapon::meleeFinalTarget);
    t.field("BulletsPerShoot", &KvWeapon::BulletsPerShoot);
    t.field("BulletDamage", &KvWeapon::BulletDamage);
    t.field("tempModFactor", &KvWeapon::tempModFactor);
    t.field("BulletSize", &KvWeapon::BulletSize);
    t.field("BulletSpeed", &KvWeapon::BulletSpeed);
    t.field("BulletAccel", &KvWeapon::BulletAccel);
    t.field("Bullets", &KvWeapon::Bullets);
    t.field("ActualBullets", &KvWeapon::ActualBullets);
    t.field("Clips", &KvWeapon::Clips);
    t.field("ActualClips", &KvWeapon::ActualClips);
    t.field("ReloadTime", &KvWeapon::ReloadTime);
    t.field("playReloadAnim", &KvWeapon::playReloadAnim);
    t.field("ActualReloadTime", &KvWeapon::ActualReloadTime);
    t.field("bulletTimeToLive", &KvWeapon::bulletTimeToLive);
    t.field("Reloading", &KvWeapon::Reloading);
    t.field("FireRate", &KvWeapon::FireRate);
    t.field("AccDiv", &KvWeapon::AccDiv);
    t.field("radialAngleDirection", &KvWeapon::radialAngleDirection);
    t.field("shootingNoise", &KvWeapon::shootingNoise);
    t.field("useQuickReload", &KvWeapon::useQuickReload);
    t.field("HUDquickReloadTimes", &KvWeapon::HUDquickReloadTimes);
    t.field("quickReloadActive", &KvWeapon::quickReloadActive);
    t.field("shootShakeFactor", &KvWeapon::shootShakeFactor);
    t.field("ShootFXPos", &KvWeapon::ShootFXPos);
    t.field("BulletPrefab", &KvWeapon::BulletPrefab);
    t.field("ShootFXFLash", &KvWeapon::ShootFXFLash);
    t.field("ShootFXLight", &KvWeapon::ShootFXLight);
    t.field("LaserSight", &KvWeapon::LaserSight);
    t.field("laserBeamPrefab", &KvWeapon::laserBeamPrefab);
    t.field("actualBeams", &KvWeapon::actualBeams);
    t.field("laserWidthFactor", &KvWeapon::laserWidthFactor);
    t.field("laserLiveTime", &KvWeapon::laserLiveTime);
    t.field("generatesBloodDamage", &KvWeapon::generatesBloodDamage);
    t.field("laserHitVFX", &KvWeapon::laserHitVFX);
    t.field("actualLaserHits", &KvWeapon::actualLaserHits);
    t.field("ShootTarget", &KvWeapon::ShootTarget);
    t.field("Player", &KvWeapon::Player);
    t.field("ShootSFX", &KvWeapon::ShootSFX);
    t.field("ReloadSFX", &KvWeapon::ReloadSFX);
    t.field("Audio", &KvWeapon::Audio);
    t.field("AutoAimAngle", &KvWeapon::AutoAimAngle);
    t.field("AutoAimDistance", &KvWeapon::AutoAimDistance);
    t.field("EnemyTargetAuto", &KvWeapon::EnemyTargetAuto);
    t.field("FinalTarget", &KvWeapon::FinalTarget);
    t.field("updateHUD", &KvWeapon::updateHUD);
    t.field("WeaponPicture", &KvWeapon::WeaponPicture);
    t.field("HUDWeaponPicture", &KvWeapon::HUDWeaponPicture);
    t.field("HUDWeaponBullets", &KvWeapon::HUDWeaponBullets);
    t.field("HUDWeaponBulletsBar", &KvWeapon::HUDWeaponBulletsBar);
    t.field("HUDWeaponClips", &KvWeapon::HUDWeaponClips);
    t.field("HUDquickRelaodMarker", &KvWeapon::HUDquickRelaodMarker);
    t.field("HUDquickRelaodZone", &KvWeapon::HUDquickRelaodZone);
    t.field("usePooling", &KvWeapon::usePooling);
    t.field("GameBullets", &KvWeapon::GameBullets);
    t.field("BulletsParent", &KvWeapon::BulletsParent);
    t.field("ActualGameBullet", &KvWeapon::ActualGameBullet);
    t.field("Muzzle", &KvWeapon::Muzzle);
    t.field("AIWeapon", &KvWeapon::AIWeapon);
    t.field("AIEnemyTarget", &KvWeapon::AIEnemyTarget);
    t.field("turretWeapon", &KvWeapon::turretWeapon);
    t.field("team", &KvWeapon::team);
    // Operations bound by buttons and animation events in scene data.
    t.message("Shoot", &KvWeapon::Shoot);
    t.message("Reload", &KvWeapon::Reload);
    t.message("PositiveReload", &KvWeapon::PositiveReload);
    t.message("TryQuickReload", &KvWeapon::TryQuickReload);
    t.message("CancelReload", &KvWeapon::CancelReload);
    t.message("AIReload", &KvWeapon::AIReload);
    t.message("WeaponEndReload", &KvWeapon::WeaponEndReload);
    t.message("LoadAmmo", &KvWeapon::LoadAmmo);
    t.message("SetupQuickReload", &KvWeapon::SetupQuickReload);
    t.message("TurnOffLaser", &KvWeapon::TurnOffLaser);
    t.message("AttackMelee", &KvWeapon::AttackMelee);
}

void KvWeapon::awake() {
    ActualBullets = Bullets;
    ActualClips = Clips;
}

void KvWeapon::start() {}
void KvWeapon::update() {}
void KvWeapon::lateUpdate() {}
void KvWeapon::onDestroy() {}

void KvWeapon::Shoot() {}
void KvWeapon::Reload() {}
void KvWeapon::PositiveReload() {}
void KvWeapon::TryQuickReload() {}
void KvWeapon::CancelReload() {}
void KvWeapon::AIReload() {}
void KvWeapon::WeaponEndReload() {}
void KvWeapon::LoadAmmo(int) {}
void KvWeapon::UpdateWeaponGUI() {}
void KvWeapon::UpdateWeaponGUI(rs::Entity*) {}
void KvWeapon::SetupQuickReload() {}
void KvWeapon::TurnOffLaser() {}
void KvWeapon::AttackMelee() {}
void KvWeapon::AIAttackMelee(rs::Vec3, rs::Entity*) {}
void KvWeapon::AutoAim() {}
void KvWeapon::AIAutoAim() {}
void KvWeapon::PlayShootAudio() {}
void KvWeapon::EmitParticles(rs::Entity*) {}

}  // namespace game
