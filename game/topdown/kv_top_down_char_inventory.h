#pragma once
// The character inventory: on every player character, the top-down ones and the player of a
// helicopter level alike. It owns the character's health, its reaction to hits and temperature,
// its death, its head-up display and its team, and what the character carries (weapons, grenades,
// keys, the compass).
//
// Hits arrive only as named messages ("PlayerTeam", "BulletPos", "ApplyTempMod", "ApplyDamage",
// "ApplyDamageNoVFX"); enemies read `isDead` and `team`. A death tells the parents ("PlayerDied",
// "NewFrag"), makes every enemy look for players again and ends a helicopter level through the
// level manager.
//
// The controller is optional (see kv_char_controller_link.h): without one the character is
// player 1, and every step that reads the controller, its player record or its camera is
// skipped.
#include <string>
#include <vector>

#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/physics/physics.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvBloodSplatter;
class KvCharacterIK;
class KvCharControllerLink;
class KvWeaponList;
class KvPlayerSettings;
class KvWeapon;

class KvTopDownCharInventory : public rs::Component {
public:
    // Transforms are held as the entities that own them.
    std::string characterName = "Soldier";
    bool changeColorsInMultiplayer = true;
    int Health = 100;
    int ActualHealth = 100;
    bool oneShotHealth = false;
    float Stamina = 1.0f;
    float StaminaRecoverSpeed = 0.5f;
    float ActualStamina = 1.0f;
    float StaminaRecoverLimit = 0.5f;
    float ActualStaminaRecover = 0.5f;
    bool UsingStamina = false;
    bool isDead = false;
    bool DestroyOnDead = false;
    bool Damaged = false;
    float DamagedTimer = 0;
    rs::Ref<rs::SphereCollider> NoiseTrigger;
    float actualNoise = 0;
    float noiseDecaySpeed = 10;
    int enemyTeam = 1;
    bool useTemperature = true;
    float temperature = 1.0f;
    float temperatureThreshold = 2.0f;
    int temperatureDamage = 5;
    float onFireSpeedFactor = 0.5f;
    float tempTimer = 0;
    bool alwaysAim = false;
    int playerWeaponLimit = 2;
    std::vector<rs::Ref<rs::Entity>> InitialWeapons;  // weapon templates
    float lastWeaponChange = 0;
    bool Armed = true;
    std::vector<rs::Ref<rs::Entity>> Weapon;
    std::vector<int> actualWeaponTypes;
    int ActiveWeapon = 0;
    bool CanShoot = true;
    rs::Ref<KvWeaponList> WeaponListObject;
    std::vector<rs::Ref<rs::Entity>> WeaponList;
    rs::Ref<rs::Entity> WeaponR;
    rs::Ref<rs::Entity> WeaponL;
    bool aimingIK = false;
    bool useArmIK = true;
    int team = 0;
    float ThrowGrenadeMaxForce = 100;
    rs::Ref<rs::Entity> grenadesPrefab;
    int maxGrenades = 10;
    int grenadesCount = 5;
    bool isThrowing = false;
    bool Aiming = false;
    float FireRateTimer = 0;
    float LastFireTimer = 0;
    rs::Ref<rs::Entity> AimTarget;
    rs::Ref<rs::Entity> DamageFX;
    rs::Vec3 LastHitPos{0};
    std::vector<rs::Ref<rs::Renderer>> MeshRenderers;
    rs::Ref<rs::Entity> BurnAndFrozenVFXParent;
    rs::Ref<rs::Entity> frozenVFX;
    rs::Ref<rs::Entity> actualFrozenVFX;
    rs::Ref<rs::Entity> burningVFX;
    rs::Ref<rs::Entity> actualBurningVFX;
    rs::Ref<rs::Entity> damageSplatVFX;
    rs::Ref<KvBloodSplatter> actualSplatVFX;
    rs::Ref<rs::Entity> deathVFX;
    rs::Ref<rs::Entity> actualDeathVFX;
    bool useExplosiveDeath = true;
    bool explosiveDeath = false;
    int damageThreshold = 50;
    rs::Ref<rs::Entity> explosiveDeathVFX;
    rs::Ref<rs::Entity> actualExplosiveDeathVFX;
    bool useRagdollDeath = false;
    float ragdollForceFactor = 1.0f;
    float FootStepsRate = 0.4f;
    float GeneralFootStepsVolume = 1.0f;
    std::vector<rs::AudioClipRef> Footsteps;
    float LastFootStepTime = 0;
    rs::Ref<rs::AudioSource> Audio;
    float UseAngle = 75;
    rs::Ref<rs::Entity> UsableObject;
    bool UsingObject = false;
    rs::Ref<rs::Entity> PickupObj;
    int BlueKeys = 0;
    int RedKeys = 0;
    int YellowKeys = 0;
    int FullKeys = 0;
    rs::Ref<rs::Entity> Compass;
    rs::Ref<rs::TextMesh> CompassDistance;
    bool CompassActive = false;
    rs::Ref<rs::Entity> CompassTarget;
    rs::Ref<rs::Entity> HUDHealthBar;
    rs::Ref<rs::Entity> HUDStaminaBar;
    rs::Ref<rs::Entity> HUDDamageFullScreen;
    float HUDDamage = 0;
    rs::Ref<rs::Entity> HUDWeaponPicture;
    rs::Ref<rs::Entity> HUDWeaponBullets;
    rs::Ref<rs::Entity> HUDWeaponBulletsBar;
    rs::Ref<rs::Entity> HUDWeaponClips;
    rs::Ref<rs::Entity> HUDUseHelper;
    rs::Ref<rs::Entity> HUDColorBar;
    rs::Ref<rs::Entity> HUDGrenadesIcon;
    rs::Ref<rs::Entity> HUDGrenadesCount;
    rs::Ref<rs::Entity> quickReloadPanel;
    rs::Ref<rs::Entity> quickReloadMarker;
    rs::Ref<rs::Entity> quickReloadZone;
    bool useQuickReload = true;
    float multiplayerHUDOffset = 0;
    bool splitScreen = false;
    int totalPlayers = 1;
    int screenSlot = -1;
    rs::Vec2 splitOff{200, 112};
    rs::Vec2 splitMargins{10, 0};
    float splitScaleFactor = 0.9f;
    rs::Ref<rs::Component> charController;  // a component implementing KvCharControllerLink
    rs::Ref<rs::Animator> charAnimator;
    std::vector<rs::Ref<rs::Entity>> Canvases;
    rs::Ref<rs::Entity> ArmIKTarget;
    rs::Ref<KvCharacterIK> CharacterIKController;

    // ---- engine hooks ----
    void start() override;   // first-frame set-up
    void update() override;  // damage flash and temperature

    // ---- health, damage, temperature, death ----
    void ApplyDamage(int damage);
    void ApplyDamageNoVFX(int damage);
    void ApplyDamagePassive(int damage);
    void ApplyTempMod(float change);
    void ApplyTemperature();
    void applyTemperatureDamage();
    void PlayerTeam(int attackerTeam);
    void BulletPos(rs::Vec3 position);
    void SetNewSpeed(float factor);
    void MakeNoise(float volume);
    void SetHealth(int health);
    void Die(bool temperatureDeath);
    void DestroyHUD();

    // ---- set-up, HUD, animation events ----
    void InitializeHUD();
    void ApplyOneShotHealth();
    // `slot` is the player's place on screen among the players in the match (0-based), which
    // differs from its number when a player in between did not join; -1 uses the number.
    void SetSplitScreen(bool active, int players, int slot = -1);
    // Colour schemes of SetPlayerColors: the single player's colour, one colour per player (death
    // match), the co-op colours (co-op and survival), the team colours (index: the team, red 0).
    enum ColorScheme : int { SinglePlayerColors = 0, PerPlayerColors = 1, CoopColors = 2, TeamColors = 3 };
    // Recolours the character's meshes (the masked colour "_MaskedColorA") with the settings'
    // colour of `scheme` and `index`, when changeColorsInMultiplayer. A scheme whose switch is off,
    // an unknown scheme or an index past its list changes nothing.
    void SetPlayerColors(int scheme, int index, const KvPlayerSettings* settings);
    // The colour of `scheme` and `index` in `settings`; false when that recolours nothing.
    static bool SchemeColor(int scheme, int index, const KvPlayerSettings& settings, rs::Color& out);
    void CreateNoiseTrigger();
    void AIUpdatePlayerCount();
    void FootStep();
    void RollSound(const std::string& clip);  // a clip name (animation events pass strings)
    void SpawnTeleportFX();
    void UnparentTransforms(rs::Entity* target);

    // ---- weapons and items (kv_top_down_char_inventory_items.cpp) ----
    void InstantiateWeapons();
    void LoadBulletsAndClipsState(int slot);
    void PickupWeapon(int weaponIndex);
    void InitializeWeapons();
    void ChangeToWeapon(int slot);
    void ChangeWeapon();
    void EquipWeapon(bool armed);
    void EnableArmIK(bool active);
    void WeaponReload();
    void EndReload();
    void QuickReloadActive(bool active);
    void ThrowG();
    void EndThrow();
    void LoadGrenades(int quantity);
    void MeleeEvent();
    void EndMelee();
    void StartUsingGeneric(const std::string& trigger);
    void StopUse();
    void EndPickup();
    void PickupItem();
    void PickupKey(int key);
    void ActivateCompass(rs::Entity* target);
    void DeactivateCompass();
    void TestAssignTarget();
    // A body moved by its transform is teleported each step, which the physics reports as a
    // new entry rather than a stay: an entry counts as standing inside too.
    void onTriggerEnter(rs::Collider& other) override { onTriggerStay(other); }
    void onTriggerStay(rs::Collider& other) override;
    void onTriggerExit(rs::Collider& other) override;
    void lateUpdate() override;  // compass and aiming arm

    // The weapon in the active slot, or null.
    KvWeapon* activeWeapon() const;
    // The grenade force of a throw at the current aim point (before it is applied).
    rs::Vec3 grenadeForce(float bulletSpeed) const;
    // Seconds a use or a pick-up may wait for its closing event before it is cancelled.
    static constexpr float kUseTimeout = 6.0f;

    // The controller on this entity, or null (a helicopter level's player has none).
    KvCharControllerLink* controller() const;
    // 1-based; a character without a controller is player 1.
    int playerNumber() const;
    // The health bar's horizontal scale for a health value.
    float healthBarScale(int health) const;

    static constexpr const char* kNoiseTriggerName = "Player Noise Trigger";
    static constexpr const char* kPlayerInfoPrefix = "playerInfo_";
    static constexpr const char* kVFXBloodParent = "VFXBloodParent";

private:
    void hit(int damage, bool withEffects);
    void detachSplatter();
    void setRendererFloat(const char* property, float value);
    void setOverlayAlpha(float alpha);
    // True when `e` is one of this character's own HUD canvases or inside one.
    bool inOwnHud(const rs::Entity& e) const;
    rs::Entity& bloodParent();
    float mixedTemperature_ = -1;    // the temperature the material mixes were last written for
    float useTimer_ = 0;             // seconds the running use or pick-up has waited
    rs::Ref<rs::Entity> useDevice_;  // the device being used (none for a pick-up)
    bool usingDevice_ = false;       // a device use runs (so a device gone in the middle is told apart)
};

}  // namespace game
