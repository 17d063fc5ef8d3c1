#pragma once
// A trap of the top-down levels: a trigger volume that hurts the players and/or enemies standing
// in it, every damageByNSeconds (an area-damage trap) or once (an explosive trap, which then
// switches itself off), may slow the players inside, and shows its hit effect on each victim.
//
// The ticks run while anyone affected is inside. Whoever it slowed gets their speed back when
// they leave, die, or when the trap itself is switched off with them inside.
#include <vector>

#include "game/enemy/kv_trigger_occupants.h"
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/physics/physics.h"

namespace game {

class KvTraps : public rs::Component {
public:
    enum Traps : int { AreaDamage = 0, Explosive = 1 };

    Traps TrapType = AreaDamage;
    bool isActive = true;
    bool affectPlayers = true;
    bool affectEnemys = false;
    float damageTimer = 0;
    std::vector<rs::Ref<rs::Entity>> playerGO;
    std::vector<rs::Ref<rs::Entity>> enemiesGO;
    bool damageOn = false;
    float movSpeedFactor = 1;
    int damage = 10;
    float damageByNSeconds = 1;
    bool useTargetTransform = false;
    rs::Ref<rs::Entity> vfxTransform;
    rs::Vec3 vfxPosOffset{0};
    rs::Ref<rs::Entity> vfxPrefab;
    rs::Ref<rs::Entity> vfxInstance;

    void start() override;
    void update() override;
    void onDisable() override;
    void onTriggerEnter(rs::Collider& other) override;
    void onTriggerExit(rs::Collider& other) override;

    void ApplyDamage();
    void PlayVFX(rs::Entity& TargetPos);
    void ApplySpeed(rs::Entity& target, float speedFactor);

private:
    // Drops victims that died or were removed inside, giving the living their speed back.
    void prune();
    void refreshTicks();
    KvTriggerOccupants players_, enemies_;
};

}  // namespace game
