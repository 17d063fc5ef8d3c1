#pragma once
// Runs the survival waves in a scene of its own, for arenas that have no match setup: the players
// standing in the scene fight the waves until every one of them is dead. It does what the game
// setup does in a survival match: starts the waves on its first frame with its spawners parented
// under it (so their soldiers' "EnemyDead" reaches it), advances them every frame, shows the clock
// and the wave banner, and ends the match once every player is dead.
#include <vector>

#include "game/enemy/kv_enemy_spawner.h"
#include "game/enemy/kv_survival_waves.h"
#include "game/enemy/kv_survival_waves_setup.h"
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/navigation/navigation.h"

namespace game {

class KvSurvivalArena : public rs::Component {
public:
    rs::Ref<KvSurvivalWavesSetup> survivalSetup;
    // The arena's walkable surface, baked on the first frame before any soldier comes.
    rs::Ref<rs::NavMeshSurface> navigationSurface;
    std::vector<rs::Ref<KvEnemySpawner>> enemySpawners;
    rs::Ref<rs::Entity> HUDSurvivalTimer;
    rs::Ref<rs::Entity> HUDSurvivalActualWave;
    // The players of the match; empty: every entity tagged "Player" on the first frame.
    std::vector<rs::Ref<rs::Entity>> players;

    void start() override;
    void update() override;
    void EnemyDead();
    void PlayerDied(int playerNmb);

    KvSurvivalWaves& waves() { return waves_; }
    const KvSurvivalWaves& waves() const { return waves_; }

private:
    void checkPlayers();
    KvSurvivalWaves waves_;
};

}  // namespace game
