// KvGameSetup: the survival waves. The wave flow itself is KvSurvivalWaves (the enemy subsystem's);
// the setup starts it, feeds it the frame time and the deaths of its enemies and players, and
// mirrors its counters in its own fields for the HUD and the scene dump.
#include "game/enemy/kv_enemy_spawner.h"
#include "game/enemy/kv_survival_waves_setup.h"
#include "game/topdown/kv_game_setup.h"
#include "platform/core/engine.h"

namespace game {

void KvGameSetup::copySurvivalState() {
    survivalStage = static_cast<SurvivalStage>(waves.survivalStage);
    actualWave = waves.actualWave;
    actualWaveHUD = waves.actualWaveHUD;
    waveEnemiesSpawned = waves.waveEnemiesSpawned;
    waveEnemiesDeath = waves.waveEnemiesDeath;
    totalEnemiesSpawned = waves.totalEnemiesSpawned;
    survivalTimer = waves.survivalTimer;
    interWavesTimer = waves.interWavesTimer;
    actualWaveTimer = waves.actualWaveTimer;
    waveSpawnTimer = waves.waveSpawnTimer;
    timeBetweenSpawn = waves.timeBetweenSpawn;
}

void KvGameSetup::StartSurvivalMode() {
    std::vector<KvEnemySpawner*> spawners;
    for (const rs::Ref<KvEnemySpawner>& s : enemySpawners) spawners.push_back(s.get());
    if (!waves.StartSurvival(engine(), survivalSetup.get(), spawners, &entity()))
        engine().log().error("{}: a survival match needs a waves asset and at least one spawner",
                             entity().path());
    waves.ShowHud(displayTimer ? HUDSurvivalTimer.get() : nullptr, HUDSurvivalActualWave.get());
    copySurvivalState();
}

void KvGameSetup::UpdateSurvivalGame() {
    if (stage != inGame) return;
    waves.Update(engine().time().deltaTime());
    waves.ShowHud(displayTimer ? HUDSurvivalTimer.get() : nullptr, HUDSurvivalActualWave.get());
    copySurvivalState();
}

void KvGameSetup::EnemyDead() {
    if (mode != Survival) return;
    waves.EnemyDead();
    copySurvivalState();
}

void KvGameSetup::SetSurvivalWave() {
    // The waves start their next wave themselves; nothing outside them moves the flow on.
}

void KvGameSetup::InterWaveSetup() {
    waves.survivalStage = KvSurvivalWaves::WaitingWave;
    waves.interWavesTimer = 0;
    copySurvivalState();
}

void KvGameSetup::SetSurvivalStage(SurvivalStage next) {
    if (next == SurvivalStage::EndedMatch)
        waves.EndMatch();
    else
        waves.survivalStage = static_cast<KvSurvivalWaves::SurvivalStage>(next);
    copySurvivalState();
}

}  // namespace game
