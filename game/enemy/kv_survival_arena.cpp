/*
 * Connects a scene to the survival waves: start() prepares the surface, the players and the
 * spawners, and update() advances the waves, checks for defeat and refreshes the display, in that
 * order. Deaths arrive as messages in between and are passed to waves_, which holds the match
 * state.
 */
#include "game/enemy/kv_survival_arena.h"

#include "game/common/messages.h"
#include "game/common/tags.h"
#include "game/enemy/kv_enemy_spawner.h"
#include "game/enemy/kv_survival_waves_setup.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(KvSurvivalArena, "KvSurvivalArena") {
    t.field("survivalSetup", &KvSurvivalArena::survivalSetup);
    t.field("navigationSurface", &KvSurvivalArena::navigationSurface);
    t.field("enemySpawners", &KvSurvivalArena::enemySpawners);
    t.field("HUDSurvivalTimer", &KvSurvivalArena::HUDSurvivalTimer);
    t.field("HUDSurvivalActualWave", &KvSurvivalArena::HUDSurvivalActualWave);
    t.field("players", &KvSurvivalArena::players);
    t.message(msg::EnemyDead, &KvSurvivalArena::EnemyDead);
    t.message(msg::PlayerDied, &KvSurvivalArena::PlayerDied);
}

void KvSurvivalArena::start() {
    if (rs::NavMeshSurface* surface = navigationSurface.get()) surface->bake();
    if (players.empty())
        for (rs::Entity* p : engine().findAllWithTag(tags::Player)) players.emplace_back(p);
    std::vector<KvEnemySpawner*> spawners;
    // Empty references are passed on as null; StartSurvival() drops them.
    for (const rs::Ref<KvEnemySpawner>& s : enemySpawners) spawners.push_back(s.get());
    waves_.StartSurvival(engine(), survivalSetup.get(), spawners, &entity());
    waves_.ShowHud(HUDSurvivalTimer.get(), HUDSurvivalActualWave.get());
}

void KvSurvivalArena::checkPlayers() {
    // Reached from both update() and PlayerDied(), so the match also ends if a player's entity
    // vanishes without a message.
    if (waves_.Running() && KvSurvivalWaves::AllDead(players)) waves_.EndMatch();
}

void KvSurvivalArena::update() {
    waves_.Update(engine().time().deltaTime());
    // Checked before the display is refreshed, so a match ending in this frame already shows its
    // final texts.
    checkPlayers();
    waves_.ShowHud(HUDSurvivalTimer.get(), HUDSurvivalActualWave.get());
}

void KvSurvivalArena::EnemyDead() {
    waves_.EnemyDead();
}

// The player's number is not needed, as the whole list is checked again.
void KvSurvivalArena::PlayerDied(int) {
    checkPlayers();
}

}  // namespace game
