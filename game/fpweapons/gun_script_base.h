#pragma once
// The shared mechanism of the first-person gun family. Every gun runs the same frame in the same
// order (aim, flash roll, time-scale keys, ammunition text, animation check, knife and grenade
// keys, magazine state, fire, inspect, holster, reload key, walk and run), sways after everything
// else has moved, and uses the same timed routines and animator names. A sibling supplies only
// what it does differently: its sights, the states that count as reloading, how its trigger
// fires, how it refills and the few extras of its own. Those are the virtual steps below.
//
// The fields are the family's vocabulary; each gun's type table declares only the ones that gun
// has (see gun_fields.h), so a scene cannot set a field a gun does not read.
#include <string>
#include <string_view>
#include <vector>

#include "game/controls/aim_button.h"
#include "game/controls/shoot_button.h"
#include "game/fpweapons/gun_groups.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/rendering/rendering.h"
#include "platform/ui/ui.h"

namespace game {

class GunScriptBase : public rs::Component {
public:
    rs::Ref<rs::Animator> anim;
    rs::Ref<rs::Camera> gunCamera;
    float fovSpeed = 15;
    float defaultFov = 40;
    std::string weaponName;
    std::string storedWeaponName;

    bool scope1 = false;
    rs::SpriteRef scope1Texture;
    float scope1TextureSize = 0.0045f;
    float scope1AimFOV = 10;
    bool scope2 = false;
    rs::SpriteRef scope2Texture;
    float scope2TextureSize = 0.01f;
    float scope2AimFOV = 25;
    bool scope3 = false;
    rs::SpriteRef scope3Texture;
    float scope3TextureSize = 0.006f;
    float scope3AimFOV = 20;
    bool scope4 = false;
    rs::SpriteRef scope4Texture;
    float scope4TextureSize = 0.0025f;
    float scope4AimFOV = 12;
    bool ironSights = false;
    bool alwaysShowIronSights = false;
    float ironSightsAimFOV = 16;
    bool silencer = false;
    weaponAttachmentRenderers WeaponAttachmentRenderers;

    bool weaponSway = false;
    float swayAmount = 0.02f;
    float maxSwayAmount = 0.06f;
    float swaySmoothValue = 4;
    rs::Vec3 initialSwayPosition{0};

    float lastFired = 0;
    float fireRate = 0;
    bool autoReload = false;
    float autoReloadDelay = 0;
    bool isReloading = false;
    bool hasBeenHolstered = false;
    bool holstered = false;
    bool isRunning = false;
    bool isAiming = false;
    bool isInspecting = false;
    bool isShooting = false;  // the shotgun and the bolt-action only
    int currentAmmo = 0;
    int ammo = 0;
    bool outOfAmmo = false;
    float bulletForce = 400;
    float showBulletInMagDelay = 0.6f;
    rs::Ref<rs::MeshRenderer> bulletInMagRenderer;
    float grenadeSpawnDelay = 0.35f;

    bool randomMuzzleflash = false;
    int minRandomValue = 1;
    int maxRandomValue = 5;
    int randomMuzzleflashValue = 0;
    bool enableMuzzleflash = true;  // "enableMuzzleFlash" on the siblings
    rs::Ref<rs::ParticleSystem> muzzleParticles;
    bool enableSparks = true;
    rs::Ref<rs::ParticleSystem> sparkParticles;
    int minSparkEmission = 1;
    int maxSparkEmission = 7;
    rs::Ref<rs::Light> muzzleflashLight;  // "muzzleFlashLight" on the siblings
    float lightDuration = 0.02f;

    rs::Ref<rs::AudioSource> mainAudioSource;
    rs::Ref<rs::AudioSource> shootAudioSource;
    rs::Ref<rs::Text> timescaleText;
    rs::Ref<rs::Text> currentWeaponText;
    rs::Ref<rs::Text> currentAmmoText;
    rs::Ref<rs::Text> totalAmmoText;
    prefabs Prefabs;
    spawnpoints Spawnpoints;
    soundClips SoundClips;
    bool soundHasPlayed = false;
    rs::Ref<ShootButton> shootbtn;
    // The on-screen aim button of the scoped rifles; aiming reads it beside "Fire2".
    rs::Ref<AimButton> aimbtn;
    // How far a shot is heard by enemies, in units: every shot sends "MakeNoise" up to the owner.
    float shootingNoise = 20;

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;

    // The reload key's refill (also what the autoplay bot presses R for).
    virtual void Reload();

protected:
    // One way of aiming: a flag that enables it, the field of view it zooms to, its animator
    // bool, its aimed-shot state and (for scopes) the reticle shown while aiming.
    struct Sight {
        const bool* enabled;
        const float* aimFov;
        const char* aimParameter;
        const char* aimFireState;
        rs::Ref<rs::SpriteRenderer>* reticle;
    };
    static constexpr bool kAlways = true;
    void addIronSights();
    void addScope(int n);                      // 1 to 4
    void addSingleSight(const float* aimFov);  // always on: "Aim", "Aim Fire"

    // What each gun declares about itself, in its constructor.
    std::vector<Sight> sights_;
    std::vector<const char*> reloadStates_{"Reload Out Of Ammo", "Reload Ammo Left"};
    bool tracksShooting_ = false;  // isShooting follows the "Fire" state
    bool logsMixedSights_ = true;  // the handgun stays quiet about several sights
    // The shell cycle of the shotgun and the bolt-action: "Reload Open" (then "Inser Shell" and
    // "Reload Close" in the controller) is the whole reload, with no sound or magazine mesh, and
    // "Fire" keeps the walk animation off.
    void useShellReload();
    bool shellReload_ = false;

    // The steps a sibling may change.
    virtual void onAimChanged(bool /*aiming*/) {}
    virtual void magazineState();
    virtual void fire() = 0;
    virtual void reloadKey();
    // Played when a reload starts on an empty magazine, by key or by the automatic reload.
    virtual void emptyReloadEffects();
    // Played when the reload key refills a magazine that still has rounds.
    virtual void partialReloadEffects();
    virtual void onAutoReloadStarting() {}

    // Shared pieces the siblings' fire steps are made of.
    void restart(std::string_view state);
    bool intervalPassed() const;
    // The trigger of the guns that fire from the primary mouse button. Touches do not stand in
    // for the mouse in this engine, so on a phone the on-screen fire button pulls it as well.
    bool primaryHeld() const;
    bool primaryPressed();  // went down this frame; call once per frame
    bool canFire() const { return !outOfAmmo && !isReloading && !isInspecting && !isRunning; }
    void takeShot();  // lastFired and the round
    void playShot(const rs::AudioClipRef& clip);
    const rs::AudioClipRef& shotClip(bool silencerNeedsRenderer) const;
    void restartAimFireStates();
    void emitMuzzle(int count = 1);
    void emitSparks(int min, int max);
    // The rifle's flash: hip or aimed shot, random roll, full flash (muzzle and light).
    void rifleStatesAndFlash(bool silenced);
    // The flash of guns fired by taps and presses: always the light, a muzzle puff per branch.
    void tapStatesAndFlash(bool silenced, bool everySightState);
    void fullFlash(bool silenced);
    // One shot of the automatic rifle and the sniper rifle, once their trigger allows it.
    void rifleShot();
    rs::Entity* spawnAt(const rs::Ref<rs::Entity>& prefab, rs::Entity* at);
    // A bullet, rocket or grenade leaving this gun: spawned as spawnAt does, it never collides
    // with the shooter's own rig (the body the gun is carried by, and everything under it), so a
    // shot fired steeply down does not burst on or glance off the shooter.
    rs::Entity* spawnShot(const rs::Ref<rs::Entity>& prefab, rs::Entity* at);
    void spawnBullet(rs::Entity* at);
    void spawnCasing();
    void startAutoReload();
    void refill();

    rs::Routine AutoReload();
    rs::Routine GrenadeSpawnDelay();
    rs::Routine ShowBulletInMag();
    rs::Routine MuzzleFlashLight();
    rs::Routine CasingDelay();

private:
    bool buttonWasHeld_ = false;  // the fire button's state last frame, for primaryPressed
    void aim();
    void timeScaleKeys();
    void AnimationCheck();
    void meleeAndGrenadeKeys();
    void holsterKey();
    void walkAndRun();
    void applyAttachments();
    rs::LogOnce noBodyError_;
};

}  // namespace game
