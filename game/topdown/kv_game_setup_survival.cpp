// KvGameSetup: the survival waves. The waves drive the enemy spawners, which come with their own
// subsystem; until then a survival match counts its clock and the enemies that die, and spawns
// no waves.
#include "game/topdown/kv_game_setup.h"
#include "game/topdown/kv_utils.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace game {

void KvGameSetup::StartSurvivalMode() {
    survivalStage = SurvivalStage::Start;
}

void KvGameSetup::UpdateSurvivalGame() {
    if (stage != inGame) return;
    survivalTimer += engine().time().deltaTime();
    if (rs::Entity* e = HUDSurvivalTimer.get())
        if (auto* t = e->getComponent<rs::Text>()) t->text = KvUtils::floatToTimerString(survivalTimer);
}

void KvGameSetup::EnemyDead() {
    if (mode != Survival) return;
    waveEnemiesDeath += 1;
}

void KvGameSetup::SetSurvivalWave() {
    survivalStage = SurvivalStage::InWave;
    actualWave += 1;
    actualWaveHUD += 1;
    actualWaveTimer = 0;
    waveSpawnTimer = 0;
    waveEnemiesSpawned = 0;
    waveEnemiesDeath = 0;
}

void KvGameSetup::InterWaveSetup() {
    survivalStage = SurvivalStage::WaitingWave;
    interWavesTimer = 0;
}

void KvGameSetup::SetSurvivalStage(SurvivalStage next) {
    survivalStage = next;
}

}  // namespace game
