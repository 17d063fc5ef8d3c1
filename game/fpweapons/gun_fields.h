#pragma once
// The type table of a gun of the family. Each gun names the parts of the family's vocabulary it
// has; the fields come out in the family's declaration order. The siblings call the flash flag
// and light "enableMuzzleFlash" and "muzzleFlashLight"; the automatic gun and the handgun spell
// them "enableMuzzleflash" and "muzzleflashLight".
#include "game/fpweapons/gun_script_base.h"
#include "platform/core/reflect.h"

namespace game::gunfields {

enum : unsigned {
    kStoredName = 1u << 0,
    kScopes1To4 = 1u << 1,
    kScopes2And3 = 1u << 2,
    kIronSights = 1u << 3,
    kSilencer = 1u << 4,
    kAttachments = 1u << 5,
    kFireRate = 1u << 6,
    kAutoReloadSwitch = 1u << 7,
    kBulletForce = 1u << 8,
    kBulletInMag = 1u << 9,
    kShootingFlag = 1u << 10,
    kSiblingFlashNames = 1u << 11,
};

template <class T>
void scope(rs::TypeBuilder<T>& t, int n) {
    using G = GunScriptBase;
    static const char* names[4][4] = {{"scope1", "scope1Texture", "scope1TextureSize", "scope1AimFOV"},
                                      {"scope2", "scope2Texture", "scope2TextureSize", "scope2AimFOV"},
                                      {"scope3", "scope3Texture", "scope3TextureSize", "scope3AimFOV"},
                                      {"scope4", "scope4Texture", "scope4TextureSize", "scope4AimFOV"}};
    bool G::*flags[4] = {&G::scope1, &G::scope2, &G::scope3, &G::scope4};
    rs::SpriteRef G::*textures[4] = {&G::scope1Texture, &G::scope2Texture, &G::scope3Texture,
                                     &G::scope4Texture};
    float G::*sizes[4] = {&G::scope1TextureSize, &G::scope2TextureSize, &G::scope3TextureSize,
                          &G::scope4TextureSize};
    float G::*fovs[4] = {&G::scope1AimFOV, &G::scope2AimFOV, &G::scope3AimFOV, &G::scope4AimFOV};
    const int i = n - 1;
    t.field(names[i][0], flags[i]);
    t.field(names[i][1], textures[i]);
    t.field(names[i][2], sizes[i]);
    t.field(names[i][3], fovs[i]);
}

template <class T>
void describe(rs::TypeBuilder<T>& t, unsigned has) {
    using G = GunScriptBase;
    t.field("anim", &G::anim);
    t.field("gunCamera", &G::gunCamera);
    t.field("fovSpeed", &G::fovSpeed);
    t.field("defaultFov", &G::defaultFov);
    t.field("weaponName", &G::weaponName);
    if (has & kStoredName) t.field("storedWeaponName", &G::storedWeaponName);
    if (has & kScopes1To4)
        for (int n = 1; n <= 4; ++n) scope(t, n);
    if (has & kScopes2And3)
        for (int n = 2; n <= 3; ++n) scope(t, n);
    if (has & kIronSights) {
        t.field("ironSights", &G::ironSights);
        t.field("alwaysShowIronSights", &G::alwaysShowIronSights);
        t.field("ironSightsAimFOV", &G::ironSightsAimFOV);
    }
    if (has & kSilencer) t.field("silencer", &G::silencer);
    if (has & kAttachments) t.field("WeaponAttachmentRenderers", &G::WeaponAttachmentRenderers);
    t.field("weaponSway", &G::weaponSway);
    t.field("swayAmount", &G::swayAmount);
    t.field("maxSwayAmount", &G::maxSwayAmount);
    t.field("swaySmoothValue", &G::swaySmoothValue);
    t.field("initialSwayPosition", &G::initialSwayPosition);
    if (has & kFireRate) {
        t.field("lastFired", &G::lastFired);
        t.field("fireRate", &G::fireRate, rs::atLeast(0));
    }
    if (has & kAutoReloadSwitch) t.field("autoReload", &G::autoReload);
    t.field("autoReloadDelay", &G::autoReloadDelay);
    t.field("isReloading", &G::isReloading);
    t.field("hasBeenHolstered", &G::hasBeenHolstered);
    t.field("holstered", &G::holstered);
    t.field("isRunning", &G::isRunning);
    t.field("isAiming", &G::isAiming);
    t.field("isInspecting", &G::isInspecting);
    if (has & kShootingFlag) t.field("isShooting", &G::isShooting);
    t.field("currentAmmo", &G::currentAmmo);
    t.field("ammo", &G::ammo, rs::atLeast(0));  // a negative magazine never runs dry
    t.field("outOfAmmo", &G::outOfAmmo);
    if (has & kBulletForce) t.field("bulletForce", &G::bulletForce);
    if (has & kBulletInMag) {
        t.field("showBulletInMagDelay", &G::showBulletInMagDelay);
        t.field("bulletInMagRenderer", &G::bulletInMagRenderer);
    }
    t.field("grenadeSpawnDelay", &G::grenadeSpawnDelay);
    t.field("randomMuzzleflash", &G::randomMuzzleflash);
    t.field("minRandomValue", &G::minRandomValue);
    t.field("maxRandomValue", &G::maxRandomValue);
    t.field("randomMuzzleflashValue", &G::randomMuzzleflashValue);
    const bool sibling = (has & kSiblingFlashNames) != 0;
    t.field(sibling ? "enableMuzzleFlash" : "enableMuzzleflash", &G::enableMuzzleflash);
    t.field("muzzleParticles", &G::muzzleParticles);
    t.field("enableSparks", &G::enableSparks);
    t.field("sparkParticles", &G::sparkParticles);
    t.field("minSparkEmission", &G::minSparkEmission);
    t.field("maxSparkEmission", &G::maxSparkEmission);
    t.field(sibling ? "muzzleFlashLight" : "muzzleflashLight", &G::muzzleflashLight);
    t.field("lightDuration", &G::lightDuration);
    t.field("mainAudioSource", &G::mainAudioSource);
    t.field("shootAudioSource", &G::shootAudioSource);
    t.field("timescaleText", &G::timescaleText);
    t.field("currentWeaponText", &G::currentWeaponText);
    t.field("currentAmmoText", &G::currentAmmoText);
    t.field("totalAmmoText", &G::totalAmmoText);
    t.field("Prefabs", &G::Prefabs);
    t.field("Spawnpoints", &G::Spawnpoints);
    t.field("SoundClips", &G::SoundClips);
    t.field("soundHasPlayed", &G::soundHasPlayed);
    t.field("shootbtn", &G::shootbtn);
}

}  // namespace game::gunfields
