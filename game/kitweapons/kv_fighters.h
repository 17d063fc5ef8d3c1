#pragma once
// What the kit's bullets, beams and melee strikes read of the things they hit, in one place. Each
// tag implies one component: "Enemy" and "AIPlayer" the soldier (KvEnemyAI), "Player" the
// character inventory (KvTopDownCharInventory), "Destroyable" the destroyable prop
// (KvDestroyableActor). An entity without the component its tag implies is not a fighter and
// receives nothing.
#include <optional>

#include "platform/core/entity.h"

namespace game::kv {

struct Fighter {
    int team = 0;
    rs::Entity* damageFX = nullptr;  // the fighter's own impact effect template, or none
    bool dead = false;
};

// The soldier on this entity (KvEnemyAI).
std::optional<Fighter> EnemyFighter(const rs::Entity& entity);
// The player character's inventory on this entity (KvTopDownCharInventory).
std::optional<Fighter> CharacterFighter(const rs::Entity& entity);
// The team of the destroyable prop on this entity (KvDestroyableActor).
std::optional<int> DestroyableTeam(const rs::Entity& entity);

// The team a direct bullet hit on a "Player" entity compares against: its inventory's team, or
// the players' side for a character that carries no inventory.
int PlayerTeamOf(const rs::Entity& entity);

}  // namespace game::kv
