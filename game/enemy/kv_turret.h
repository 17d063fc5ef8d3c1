#pragma once
// A stationary gun of the top-down levels. A sphere trigger as wide as awarnessDistance collects
// the players and/or enemies that come near; every frame the turret weighs every living
// candidate inside its firing cone and its line of fire, takes the nearest, swings its gun mount
// toward it and fires its kit weapon at a fixed interval, with a small recoil of the gun.
// Without a target the mount swings back to its rest rotation. A time limit can switch it off
// for good. A turret that should be destroyable carries a KvDestroyableActor beside it.
#include <array>
#include <vector>

#include "game/enemy/kv_trigger_occupants.h"
#include "platform/animation/curve.h"
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/physics/physics.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvWeapon;

class KvTurret : public rs::Component {
public:
    enum turretState : int { Idle = 0, ChasingTarget = 1, Shooting = 2, Dead = 3 };

    bool isActive = true;
    turretState actualState = Idle;
    float awarnessDistance = 10;
    float rotationSpeed = 1;
    float rotationLimit = 60;
    float timeLimit = 0;
    float actualTimeLimit = 0;
    rs::Quat initialRot = rs::math::kIdentity;
    bool attackPlayers = false;
    bool attackEnemies = true;
    rs::Ref<rs::Entity> weaponSlot;  // the gun mount
    rs::Ref<rs::Entity> weapon;      // template
    rs::Ref<rs::Entity> Target;      // the marker the weapon aims at
    rs::Ref<KvWeapon> weaponComp;
    rs::Ref<rs::Entity> weaponGO;
    bool overrideWeaponStats = true;
    int bulletDamage = 1;
    float bulletSpeed = 1;
    float bulletAccel = 0;
    float fireRate = 0.5f;
    int clipSize = 10;
    float reloadTime = 1;
    bool useAnimation = true;
    bool animate = false;
    rs::AnimationCurve shootingMovement;
    float movementFactor = 1;
    float animationSpeed = 1;
    float animationTimer = 0;
    float shootTimer = 0;
    float actualTimer = 0;
    bool showArea = true;
    rs::Ref<rs::Renderer> areaMesh;
    bool applyColors = true;
    rs::Color attackEverythingColor{1, 1, 1, 1};
    rs::Color attackEnemiesColor{1, 1, 1, 1};
    rs::Color attackPlayerColor{1, 1, 1, 1};
    std::vector<rs::Ref<rs::Entity>> playerGO;
    bool targetsInRange = false;
    rs::Vec3 actualTargetPos{0};
    bool enemyDead = false;
    bool DebugOn = false;
    rs::MeshRef AreaMesh;  // for the level designers' tools only

    void start() override;
    void update() override;
    void lateUpdate() override;  // the recoil step
    void onTriggerEnter(rs::Collider& other) override;
    void onTriggerExit(rs::Collider& other) override;

    void OverrideWeaponParameters();
    void SetAreaVisuals(bool active);
    void ChangeState();
    // The team the turret's weapon shoots for: bullets spare their own team.
    int WeaponTeam(int weaponsOwn) const;

    // A target's aim point is its position raised by this much.
    static constexpr float kAimHeight = 1.6f;
    // A target is in the cone when it is less than this share of rotationLimit off forward.
    static constexpr float kConeShare = 0.54f;

private:
    bool wanted(const rs::Entity& e) const;
    // Weighs every candidate and sets the state once from the outcome.
    void scan();
    // The first solid thing along the ray that is not part of the turret, or null.
    rs::Entity* lineOfFire(const rs::Vec3& from, const rs::Vec3& dir);
    KvTriggerOccupants occupants_;
    std::array<rs::RaycastHit, 16> rayHits_{};
    struct Candidate {
        float distance;
        size_t index;
    };
    std::vector<Candidate> candidates_;  // kept for its storage
};

}  // namespace game
