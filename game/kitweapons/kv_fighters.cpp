/*
 * Reads a hit entity's team, impact effect and death state from whichever component carries them,
 * and hands them over in one common form. An empty optional means the component is absent, which
 * is not the same as team 0.
 */
#include "game/kitweapons/kv_fighters.h"

#include "game/common/teams.h"
#include "game/enemy/kv_destroyable_actor.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/topdown/kv_top_down_char_inventory.h"

namespace game::kv {

std::optional<Fighter> EnemyFighter(const rs::Entity& entity) {
    const KvEnemyAI* ai = entity.getComponent<KvEnemyAI>();
    if (!ai) return std::nullopt;
    // Death is derived from the AI's state here, whereas CharacterFighter copies a flag.
    return Fighter{ai->team, ai->damageVFX.get(), ai->actualState == KvEnemyAI::Dead};
}

std::optional<Fighter> CharacterFighter(const rs::Entity& entity) {
    const KvTopDownCharInventory* inventory = entity.getComponent<KvTopDownCharInventory>();
    if (!inventory) return std::nullopt;
    return Fighter{inventory->team, inventory->DamageFX.get(), inventory->isDead};
}

std::optional<int> DestroyableTeam(const rs::Entity& entity) {
    const KvDestroyableActor* prop = entity.getComponent<KvDestroyableActor>();
    if (!prop) return std::nullopt;
    return prop->team;
}

int PlayerTeamOf(const rs::Entity& entity) {
    if (std::optional<Fighter> f = CharacterFighter(entity)) return f->team;
    return teams::Players;
}

}  // namespace game::kv
