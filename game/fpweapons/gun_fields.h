/*
 * Registers the fields of a gun under their scene-data names. A gun's component registration
 * passes its row of switches to describe, which adds the common fields and the optional groups
 * that the row turns on. The field pointers all lead to members of GunScriptBase, so a switch
 * decides only whether a field is in the type table, not whether the member exists or whether the
 * base code uses it.
 */
#pragma once
// The type table of a gun of the family. Each gun's row below names the optional parts of the
// family's vocabulary it has; the fields come out in the family's declaration order.
#include "game/fpweapons/gun_script_base.h"
#include "platform/core/reflect.h"

namespace game::gunfields {

// TwoAndThree keeps the base's own numbering: such a gun has scope2 and scope3, which go with the
// animator states "Aim Scope 2" and "Aim Scope 3".
enum class Scopes { None, OneToFour, TwoAndThree };
// The automatic gun and the handgun spell the flash flag and light "enableMuzzleflash" and
// "muzzleflashLight"; the other guns spell them "enableMuzzleFlash" and "muzzleFlashLight".
enum class FlashSpelling { Muzzleflash, MuzzleFlash };

// Which optional field groups a gun's type table has; every other field is common to the family.
struct GunFields {
    // The base start copies weaponName into this member even when the switch is off, and
    // magazineState puts it back on the HUD once the magazine is no longer empty.
    bool storedName;        // storedWeaponName
    Scopes scopes;          // scopeN, scopeNTexture, scopeNTextureSize, scopeNAimFOV
    bool ironSights;        // ironSights, alwaysShowIronSights, ironSightsAimFOV
    bool silencer;          // silencer
    bool attachments;       // WeaponAttachmentRenderers
    bool fireRate;          // lastFired, fireRate
    // Only the base magazineState reads autoReload. The grenade launcher overrides that method and
    // always reloads by itself, so its row leaves the switch out.
    bool autoReloadSwitch;  // autoReload
    bool bulletForce;       // bulletForce
    bool bulletInMag;       // showBulletInMagDelay, bulletInMagRenderer
    // This switch only exposes the field. Whether AnimationCheck updates isShooting depends on
    // tracksShooting_, which useShellReload turns on, so the two have to be kept in step by hand.
    bool shootingFlag;      // isShooting ("shoot" below)
    FlashSpelling flash;    // the spelling of the two flash fields
};

// One row per gun.
// clang-format off
//                                                 stored scopes               iron   silencer attach rate   autoRl force  inMag  shoot  flash
inline constexpr GunFields kAutomaticGunFields{    true,  Scopes::OneToFour,   true,  true,    true,  true,  true,  true,  true,  false, FlashSpelling::Muzzleflash};
// Values are matched to the members of GunFields by position. A new member needs a value in the
// same column of each row, and two neighbouring bools that are swapped still compile.
inline constexpr GunFields kHandgunFields{         true,  Scopes::TwoAndThree, true,  true,    true,  false, true,  true,  true,  false, FlashSpelling::Muzzleflash};
inline constexpr GunFields kSniperFields{          true,  Scopes::None,        false, true,    true,  true,  true,  true,  true,  false, FlashSpelling::MuzzleFlash};
inline constexpr GunFields kBoltActionSniperFields{true,  Scopes::None,        false, true,    true,  true,  true,  true,  false, true,  FlashSpelling::MuzzleFlash};
inline constexpr GunFields kPumpShotgunFields{     true,  Scopes::OneToFour,   true,  false,   true,  true,  true,  true,  false, true,  FlashSpelling::MuzzleFlash};
// No bulletForce here: the launcher places its projectile with spawnShot, which sets no velocity,
// and the projectile moves on its own.
inline constexpr GunFields kGrenadeLauncherFields{ false, Scopes::OneToFour,   true,  false,   true,  false, false, false, false, false, FlashSpelling::MuzzleFlash};
inline constexpr GunFields kRocketLauncherFields{  false, Scopes::None,        false, false,   false, false, false, false, false, false, FlashSpelling::MuzzleFlash};
// clang-format on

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
    // Scopes are numbered from 1 and the arrays from 0, so n must be 1 to 4. For n = 2 the index
    // is 1, which registers scope2, scope2Texture, scope2TextureSize and scope2AimFOV.
    const int i = n - 1;
    t.field(names[i][0], flags[i]);
    t.field(names[i][1], textures[i]);
    t.field(names[i][2], sizes[i]);
    t.field(names[i][3], fovs[i]);
}

template <class T>
void describe(rs::TypeBuilder<T>& t, const GunFields& has) {
    using G = GunScriptBase;
    t.field("anim", &G::anim);
    t.field("gunCamera", &G::gunCamera);
    t.field("fovSpeed", &G::fovSpeed);
    t.field("defaultFov", &G::defaultFov);
    t.field("weaponName", &G::weaponName);
    if (has.storedName) t.field("storedWeaponName", &G::storedWeaponName);
    if (has.scopes == Scopes::OneToFour)
        for (int n = 1; n <= 4; ++n) scope(t, n);
    if (has.scopes == Scopes::TwoAndThree)
        for (int n = 2; n <= 3; ++n) scope(t, n);
    if (has.ironSights) {
        t.field("ironSights", &G::ironSights);
        t.field("alwaysShowIronSights", &G::alwaysShowIronSights);
        t.field("ironSightsAimFOV", &G::ironSightsAimFOV);
    }
    if (has.silencer) t.field("silencer", &G::silencer);
    if (has.attachments) t.field("WeaponAttachmentRenderers", &G::WeaponAttachmentRenderers);
    t.field("weaponSway", &G::weaponSway);
    t.field("swayAmount", &G::swayAmount);
    t.field("maxSwayAmount", &G::maxSwayAmount);
    t.field("swaySmoothValue", &G::swaySmoothValue);
    // Overwritten in start with the gun's local position, so a value from scene data does not
    // survive the first frame.
    t.field("initialSwayPosition", &G::initialSwayPosition);
    if (has.fireRate) {
        t.field("lastFired", &G::lastFired);
        // The lower limit matters to intervalPassed. A rate of 10 asks for 0.1 seconds between
        // shots and 0 blocks firing, but a rate of -2 would give an interval of -0.5, which the
        // time since the last shot always exceeds.
        t.field("fireRate", &G::fireRate, rs::atLeast(0));
    }
    if (has.autoReloadSwitch) t.field("autoReload", &G::autoReload);
    t.field("autoReloadDelay", &G::autoReloadDelay);
    t.field("isReloading", &G::isReloading);
    t.field("hasBeenHolstered", &G::hasBeenHolstered);
    t.field("holstered", &G::holstered);
    t.field("isRunning", &G::isRunning);
    t.field("isAiming", &G::isAiming);
    t.field("isInspecting", &G::isInspecting);
    if (has.shootingFlag) t.field("isShooting", &G::isShooting);
    t.field("currentAmmo", &G::currentAmmo);
    t.field("ammo", &G::ammo, rs::atLeast(0));  // a negative magazine never runs dry
    t.field("outOfAmmo", &G::outOfAmmo);
    if (has.bulletForce) t.field("bulletForce", &G::bulletForce);
    if (has.bulletInMag) {
        t.field("showBulletInMagDelay", &G::showBulletInMagDelay);
        t.field("bulletInMagRenderer", &G::bulletInMagRenderer);
    }
    t.field("grenadeSpawnDelay", &G::grenadeSpawnDelay);
    t.field("randomMuzzleflash", &G::randomMuzzleflash);
    t.field("minRandomValue", &G::minRandomValue);
    t.field("maxRandomValue", &G::maxRandomValue);
    // While randomMuzzleflash is on, update draws this value anew each frame, and a flash comes
    // only when it is 1.
    t.field("randomMuzzleflashValue", &G::randomMuzzleflashValue);
    // Both spellings bind the same two members. The sniper's row gives "enableMuzzleFlash" and
    // "muzzleFlashLight", the handgun's "enableMuzzleflash" and "muzzleflashLight", and scene data
    // has to use the spelling of its gun.
    const bool sibling = has.flash == FlashSpelling::MuzzleFlash;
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
    t.field("shootingNoise", &G::shootingNoise);
}

}  // namespace game::gunfields
