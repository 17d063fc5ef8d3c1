#pragma once
// The survival mode's wave flow, for the game setup to run (it holds one and calls it):
//
//   StartSurvival(asset, spawners, parent)  at the match start; false (and idle) without an asset
//                                           or a spawner
//   Update(dt)                              every frame while the match runs
//   EnemyDead()                             on every "EnemyDead" that reaches the setup
//   EndMatch()                              once every player is dead (or the match ends otherwise)
//   WaveNumber(), Clock(), WaveText(), ClockText()   for the HUD (ShowHud writes both texts)
//
// Flow: Start waits initialTimer, then each wave spawns its enemiesCount soldiers one by one at
// an interval drawn once per wave, on spawners chosen at random, and ends when as many of them
// have died; after timeBetweenWaves the next wave starts. Past the last wave the last
// repeatLastWaves waves repeat for ever while the wave number keeps counting. A wave that has
// nothing to spawn (a count of 0 or no templates) ends at once.
#include <string>
#include <vector>

#include "game/enemy/kv_enemy_spawner.h"
#include "game/enemy/kv_survival_waves_setup.h"
#include "platform/core/entity.h"

namespace rs {
class Engine;
}

namespace game {

class KvSurvivalWaves {
public:
    // The values match the game setup's SurvivalStage.
    enum SurvivalStage : int { Start = 0, InWave = 1, WaitingWave = 2, EndedMatch = 3 };

    SurvivalStage survivalStage = Start;
    int actualWave = -1;    // index into the asset's waves
    int actualWaveHUD = 0;  // wave number shown (keeps counting past the list)
    int waveEnemiesSpawned = 0;
    int waveEnemiesDeath = 0;
    int totalEnemiesSpawned = 0;
    float survivalTimer = 0;
    float interWavesTimer = 0;
    float actualWaveTimer = 0;
    float waveSpawnTimer = 0;
    float timeBetweenSpawn = 0;

    // Parents every spawner under `parent` (so its soldiers' "EnemyDead" reaches the setup),
    // makes it search for the players after spawning and switches its own timer off.
    bool StartSurvival(rs::Engine& engine, KvSurvivalWavesSetup* setup,
                       const std::vector<KvEnemySpawner*>& spawners, rs::Entity* parent);
    void Update(float dt);
    void EnemyDead();
    // No more waves, spawns or clock; every spawner is switched off and every soldier stops.
    void EndMatch();

    bool Running() const { return engine_ && setup_ && survivalStage != EndedMatch; }
    int WaveNumber() const { return actualWaveHUD; }
    float Clock() const { return survivalTimer; }
    // "Wave N" while a wave runs, else empty.
    std::string WaveText() const;
    std::string ClockText() const { return TimerText(survivalTimer); }
    // Writes the clock and the wave banner into the UI texts on these entities (either may be
    // null).
    void ShowHud(rs::Entity* clock, rs::Entity* wave) const;

    // Minutes and seconds, each with at least two digits: 0 -> "00:00", 125.7 -> "02:05".
    static std::string TimerText(float seconds);
    // Every player gone or dead (false for an empty list: nobody has played yet).
    static bool AllDead(const std::vector<rs::Ref<rs::Entity>>& players);

private:
    void nextWave();
    const KvSurvivalWave* wave() const;
    std::vector<KvEnemySpawner*> liveSpawners() const;
    rs::Engine* engine_ = nullptr;
    rs::Ref<KvSurvivalWavesSetup> setup_;
    std::vector<rs::Ref<KvEnemySpawner>> spawners_;
};

}  // namespace game
