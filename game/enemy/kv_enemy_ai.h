#pragma once
// The computer-controlled fighter: floor soldiers, spawned soldiers and pods, tower-defence
// walkers and friendly fighters. One component; designer flags choose the variant.
//
// Every frame it decides its state from what it perceives (SetState), then acts on it
// (ApplyState): walk a route, chase, aim, attack, check a noise, walk a tower-defence path or
// follow a friend. It moves with its navigation agent, drives its animator through the named
// parameters below and fights with the kit weapon it puts into its hand on its first frame.
//
// The implementation is split by concern: kv_enemy_ai.cpp (type table, first-frame set-up,
// weapon, footsteps, stop, debug label), kv_enemy_ai_step.cpp (frame step, states, movement,
// waypoints, attacks), kv_enemy_ai_perception.cpp (targets, sight, hearing) and
// kv_enemy_ai_damage.cpp (hits, temperature, death).
#include <limits>
#include <string>
#include <vector>

#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/navigation/navigation.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvWeapon;
class KvWaypointsRoute;
class KvBloodSplatter;
class KvCharacterIK;

class KvEnemyAI : public rs::Component {
public:
    enum enemyType : int { Soldier = 0, Pod = 1 };
    enum AIState : int {
        Patrol = 0,
        Wander = 1,
        ChasingPlayer = 2,
        AimingPlayer = 3,
        Attacking = 4,
        CheckingSound = 5,
        Dead = 6,
        TowerDefensePath = 7,
        FriendlyFollow = 8,
    };

    // Transforms are held as the entities that own them.
    enemyType type = Soldier;
    int Health = 100;
    bool dead = false;
    bool useTemperature = true;
    float temperature = 1.0f;
    float temperatureThreshold = 2.0f;
    int temperatureDamage = 5;
    float onFireSpeedFactor = 0.5f;
    float tempTimer = 0;
    AIState actualState = Patrol;
    bool stopPlaying = false;
    float chasingSpeed = 1.0f;
    float normalSpeed = 0.75f;
    float aimingSpeed = 0.3f;
    bool stopIfGetHit = true;
    float rotationSpeed = 0.15f;
    float randomWaypointAccuracy = 1.0f;
    bool useRootmotion = true;
    bool standInPlace = false;
    bool lockRotation = false;
    rs::Vec3 lockedRotDir{0};
    bool canAttack = true;
    int team = 1;  // 0 for a friendly fighter
    bool friendlyAI = false;
    std::vector<rs::Ref<rs::Entity>> friends;
    rs::Ref<rs::Entity> closestFriend;
    float closestFriendDistance = 99999;
    float awarnessDistance = 20;
    float aimingDistance = 15;
    float attackDistance = 8;
    float playerActualDistance = 99999;
    float lookAngle = 90;
    rs::Ref<rs::Entity> eyesAndEarTransform;
    rs::Ref<rs::Entity> actualSensorTrans;
    rs::Vec3 actualSensorPos{0};
    rs::Ref<rs::Animator> enemyAnimator;
    bool playerIsVisible = false;
    float playerLastTimeSeen = 0;
    float forgetPlayerTimer = 5;
    float actualforgetPlayerTimer = 0;
    rs::Vec3 lastNoisePos{0};
    float alarmedTimer = 10;
    float actualAlarmedTimer = 0;
    float newtAlarm = 0;
    bool lookForPlayer = false;
    rs::Ref<KvWaypointsRoute> waypointRoute;
    int actualWaypoint = 0;
    std::vector<rs::Ref<rs::Entity>> waypoints;
    bool waypointPingPong = false;
    bool inverseDirection = false;
    bool waiting = false;
    float timeToWait = 3;
    float actualTimeToWait = 0;
    float waitTimer = 0;
    rs::Vec3 finalGoal{0};
    bool towerDefenseAI = false;
    rs::Ref<rs::Entity> towerDefenseTarget;
    int towerDefenseStage = 0;
    bool pathEnded = false;
    rs::Vec3 attackPos{0};
    bool useArmIK = true;
    rs::Ref<rs::Entity> WeaponGrip;
    rs::Ref<rs::Entity> AssignedWeapon;
    rs::Ref<KvWeapon> weapon;
    float LastFireTimer = 0;
    float FireRate = 1.0f;
    float attackAngle = 5;
    int meleeAttacksOptions = 1;
    int actualMeleeAttack = 0;
    bool chooseRandomMeleeAttack = true;
    std::vector<rs::Ref<rs::Entity>> play;
    rs::Ref<rs::Entity> playerTransform;
    int hitAnimsMaxTypes = 1;
    rs::Ref<rs::Entity> spawnFX;
    rs::Ref<rs::Entity> damageVFX;
    rs::Ref<rs::Entity> explosionFX;
    bool destroyOnDead = false;
    std::vector<rs::Ref<rs::Renderer>> MeshRenderers;
    rs::Vec3 LastHitPos{0};
    bool Damaged = false;
    float DamagedTimer = 0;
    bool destroyDeadBody = false;
    float destroyDeadBodyTimer = 5;
    rs::Ref<rs::Entity> BurnAndFrozenVFXParent;
    rs::Ref<rs::Entity> frozenVFX;
    rs::Ref<rs::Entity> burningVFX;
    rs::Ref<rs::Entity> actualFrozenVFX;
    rs::Ref<rs::Entity> actualBurningVFX;
    rs::Ref<rs::Entity> damageSplatVFX;
    rs::Ref<KvBloodSplatter> actualSplatVFX;
    rs::Ref<rs::Entity> deathVFX;
    float deathVFXHeightOffset = -0.1f;
    rs::Ref<rs::Entity> actualDeathVFX;
    bool useExplosiveDeath = true;
    bool explosiveDeath = false;
    int damageThreshold = 50;
    rs::Ref<rs::Entity> explosiveDeathVFX;
    rs::Ref<rs::Entity> actualExplosiveDeathVFX;
    bool useRagdollDeath = false;
    float ragdollForceFactor = 1.0f;
    rs::Vec3 ragdollForce{0};
    float FootStepsRate = 0.4f;
    float generalFootStepsVolume = 1.0f;
    std::vector<rs::AudioClipRef> Footsteps;
    float LastFootStepTime = 0;
    rs::Ref<rs::AudioSource> Audio;
    rs::Ref<rs::NavMeshAgent> agent;
    bool doNotAttackPlayer = false;
    bool DebugOn = false;
    rs::Ref<rs::TextMesh> DebugText;
    rs::Ref<KvCharacterIK> CharacterIKController;
    rs::Ref<rs::Entity> ArmIKTarget;
    // Carried for the level designers' tools; not read at run time.
    float hearingDistance = 20;
    rs::MeshRef AreaMesh;
    rs::MeshRef TargetArrow;

    // ---- engine hooks ----
    void start() override;           // first-frame set-up
    void update() override;          // frame step
    void lateUpdate() override;      // rotation lock
    void onAnimatorMove() override;  // root-motion step
    void onTriggerEnter(rs::Collider& other) override;

    // ---- set-up, weapon, footsteps, stop, debug label ----
    void InstantiateWeapon();
    void EnableArmIK(bool active);
    void FootStep();
    void StopAllActivities();
    virtual void UpdateInput();
    void SwitchDebug();
    virtual void SetDebug();

    // ---- frame step, states, movement, waypoints, attacks ----
    virtual void SetState();
    virtual void ApplyState();
    virtual void ApplyRotation();
    void SetWaypoints();
    void GetCLoserWaypoint();
    void ChangeWaytpoint();
    void SetWaypoint(rs::Vec3 Pos);
    void SetRandomPosVar(rs::Vec3 goal);
    void SetTimeToWait();
    void MoveForward(float speed, rs::Vec3 goal);
    void StopMovement();
    void LookToTarget(rs::Vec3 target);
    void AttackPlayer();
    void AttackTower();
    void ShootWeapon();
    void UseMeleeWeapon();
    // Animation events.
    void MeleeEvent();
    void CanAttack();
    void SetCanAttack(bool set);
    void EndMelee();
    void RandomHitAnim();

    // ---- perception ----
    void FindPlayers();
    void GetClosestPlayer();
    void GetClosestFriends();
    void CheckPlayerVisibility(float actualLookAngle);
    void PlayerVisibilityRay(rs::Vec3 targetDir);
    void CheckPlayerNoise(rs::Vec3 noisePos);

    // ---- damage, temperature, death ----
    void BulletPos(rs::Vec3 BulletPosition);
    void ApplyTempMod(float temperatureMod);
    void ApplyDamage(int damage);
    void ApplyDamageNoVFX(int damage);
    void ApplyDamagePassive(int damage);
    virtual void UpdateRenderers();
    virtual void ApplyTemperature();
    virtual void applyTemperatureDamage();
    void Die(bool temperatureDeath);
    void SoldierDestruction(bool temperatureDeath);
    void PodDestruction(rs::Vec3 hitDir);
    // The hit animation to play ("Type"): a designer count of 0 still means one animation.
    int HitAnimType();

    // Names shared with the content (animator parameters, entity names).
    static constexpr const char* kSpeed = "Speed";
    static constexpr const char* kTemperature = "Temperature";
    static constexpr const char* kAiming = "Aiming";
    static constexpr const char* kAlert = "Alert";
    static constexpr const char* kCancelAlert = "CancelAlert";
    static constexpr const char* kShoot = "Shoot";
    static constexpr const char* kMeleeAttack = "MeleeAttack";
    static constexpr const char* kMeleeType = "MeleeType";
    static constexpr const char* kVFXBloodParent = "VFXBloodParent";
    static constexpr const char* kArmIK = "ArmIK";
    static constexpr const char* kHit = "Hit";
    static constexpr const char* kType = "Type";
    static constexpr const char* kSide = "Side";
    static constexpr const char* kDead = "Dead";
    static constexpr const char* kRoot = "Root";
    // A target's aim point is its position raised by this much (the head).
    static constexpr float kAimHeight = 1.6f;

private:
    // How a candidate target stands, for the visibility test.
    enum class Life { Alive, Dead, Unknown };
    Life lifeOf(const rs::Entity& target) const;
    rs::Vec3 aimPointOf(const rs::Entity& target) const {
        return target.transform().position() + rs::Vec3(0, kAimHeight, 0);
    }
    rs::Entity& bloodParent();
    rs::Entity* prepareEffect(const rs::Ref<rs::Entity>& effect);
    // Drops a chase whose target vanished (destroyed, or no candidate left).
    void dropLostTarget();
    // The splatter leaves the body on a death, so its decals stay where they landed, and goes
    // once they have faded.
    void detachSplatter();
    // Writes a material float on every renderer of MeshRenderers whose material has it.
    void setRendererFloat(const char* property, float value);
    // The temperature the material mixes were last written for (NaN: never), so a body at a
    // steady temperature does not rewrite its materials every frame.
    float mixedTemperature_ = std::numeric_limits<float>::quiet_NaN();
    float deltaTime() const;
    float now() const;
};

}  // namespace game
