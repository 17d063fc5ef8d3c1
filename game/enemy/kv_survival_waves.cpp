/*
 * Runs a survival match as a small state machine. After an initial wait, InWave and WaitingWave
 * alternate through nextWave() until EndMatch() stops everything. StartSurvival() must come first,
 * since it supplies the engine, the setup and the spawners. Update() then spawns soldiers at
 * random spawners, while EnemyDead() counts deaths and closes a wave once enough have died.
 */
#include "game/enemy/kv_survival_waves.h"

#include <cmath>
#include <cstdio>

#include "game/common/random_ranges.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/enemy/kv_enemy_spawner.h"
#include "game/enemy/kv_survival_wave.h"
#include "game/enemy/kv_survival_waves_setup.h"
#include "game/kitweapons/kv_fighters.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace game {

// Formats whole minutes and seconds, rounding down: 125.7 gives "02:05" and 6000 gives "100:00".
// Negative, infinite or NaN input gives "00:00".
std::string KvSurvivalWaves::TimerText(float seconds) {
    const double s = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    const long long minutes = static_cast<long long>(std::floor(s / 60));
    const int rest = static_cast<int>(std::floor(std::fmod(s, 60.0)));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02d", minutes, rest);
    return text;
}

// An empty list is not a defeat, or a match without players would end at once. A player whose
// entity is gone is passed over like a dead one, while one without fighter data counts as alive.
bool KvSurvivalWaves::AllDead(const std::vector<rs::Ref<rs::Entity>>& players) {
    if (players.empty()) return false;
    for (const rs::Ref<rs::Entity>& ref : players) {
        const rs::Entity* p = ref.get();
        if (!p) continue;
        std::optional<kv::Fighter> f = kv::CharacterFighter(*p);
        if (!f || !f->dead) return false;
    }
    return true;
}

// Empty outside a wave, which clears the banner during the pauses.
std::string KvSurvivalWaves::WaveText() const {
    return survivalStage == InWave ? "Wave " + std::to_string(actualWaveHUD) : std::string();
}

void KvSurvivalWaves::ShowHud(rs::Entity* clock, rs::Entity* wave) const {
    if (clock)
        if (auto* t = clock->getComponent<rs::Text>()) t->text = ClockText();
    if (wave)
        if (auto* t = wave->getComponent<rs::Text>()) t->text = WaveText();
}

bool KvSurvivalWaves::StartSurvival(rs::Engine& engine, KvSurvivalWavesSetup* setup,
                                    const std::vector<KvEnemySpawner*>& spawners, rs::Entity* parent) {
    *this = KvSurvivalWaves{};
    spawners_.clear();
    for (KvEnemySpawner* s : spawners)
        if (s) spawners_.emplace_back(s);
    if (!setup || spawners_.empty()) return false;
    engine_ = &engine;
    setup_ = setup;
    for (const rs::Ref<KvEnemySpawner>& ref : spawners_) {
        KvEnemySpawner* s = ref.get();
        // Moves the spawner under the caller's entity so that soldiers' death messages, travelling
        // upwards, reach it. A spawner on that very entity cannot become its own child.
        if (parent && &s->entity() != parent) s->transform().setParent(&parent->transform(), true);
        s->SearchPlayerAfterSpawn = true;
        // Turns off the spawner's own timer; from here on soldiers come only through
        // SurvivalSpawnEnemy().
        s->SpawnerEnabled = false;
        s->SpawnStartDelay = 0;
    }
    return true;
}

// Null when the setup is gone, the index is out of range or the slot is empty; callers treat that
// as a wave with no soldiers.
const KvSurvivalWave* KvSurvivalWaves::wave() const {
    const KvSurvivalWavesSetup* s = setup_.get();
    if (!s || actualWave < 0 || static_cast<size_t>(actualWave) >= s->waves.size()) return nullptr;
    return s->waves[static_cast<size_t>(actualWave)].get();
}

std::vector<KvEnemySpawner*> KvSurvivalWaves::liveSpawners() const {
    std::vector<KvEnemySpawner*> out;
    for (const rs::Ref<KvEnemySpawner>& ref : spawners_)
        if (KvEnemySpawner* s = ref.get()) out.push_back(s);
    return out;
}

void KvSurvivalWaves::nextWave() {
    const KvSurvivalWavesSetup* s = setup_.get();
    survivalStage = InWave;
    actualWave = KvSurvivalWavesSetup::NextWaveIndex(actualWave, static_cast<int>(s->waves.size()),
                                                     s->repeatLastWaves);
    // Rises with every wave, even when the index goes back to an earlier one, so the player sees a
    // steadily growing number.
    actualWaveHUD += 1;
    actualWaveTimer = 0;
    waveSpawnTimer = 0;
    waveEnemiesSpawned = 0;
    waveEnemiesDeath = 0;
    const KvSurvivalWave* w = wave();
    // Drawn once and kept for the whole wave: a range of 0 to 3 may give 1.4, and then all its
    // soldiers come 1.4 seconds apart.
    timeBetweenSpawn = w ? RandomRange(engine_->random(), w->timeBetweenSpawn.x, w->timeBetweenSpawn.y) : 0;
}

void KvSurvivalWaves::Update(float dt) {
    if (!Running()) return;
    const KvSurvivalWavesSetup* s = setup_.get();
    survivalTimer += dt;
    switch (survivalStage) {
        case Start:
            if (survivalTimer >= s->initialTimer) nextWave();
            break;
        case InWave: {
            actualWaveTimer += dt;
            waveSpawnTimer += dt;
            const KvSurvivalWave* w = wave();
            const std::vector<rs::Entity*> templates = w ? w->Templates() : std::vector<rs::Entity*>{};
            const std::vector<KvEnemySpawner*> spawners = liveSpawners();
            const int count = w ? w->enemiesCount : 0;
            // Nothing to spawn (no soldiers, no templates, no spawner left): the wave is over.
            if (count <= 0 || templates.empty() || spawners.empty()) {
                survivalStage = WaitingWave;
                interWavesTimer = 0;
                break;
            }
            // The timer is cleared on each pass, so a positive interval allows one soldier per
            // frame however long the frame was. An interval of 0 lets the loop go on, and a wave
            // of ten appears in a single frame.
            while (waveEnemiesSpawned < count && waveSpawnTimer >= timeBetweenSpawn) {
                waveSpawnTimer = 0;
                rs::Random& random = engine_->random();
                KvEnemySpawner* at =
                    spawners[static_cast<size_t>(RandomRange(random, 0, static_cast<int>(spawners.size())))];
                rs::Entity* proto = templates[static_cast<size_t>(
                    RandomRange(random, 0, static_cast<int>(templates.size())))];
                at->SurvivalSpawnEnemy(proto);
                waveEnemiesSpawned += 1;
                totalEnemiesSpawned += 1;
            }
            if (waveEnemiesDeath >= count) {
                survivalStage = WaitingWave;
                interWavesTimer = 0;
            }
            break;
        }
        case WaitingWave:
            interWavesTimer += dt;
            if (interWavesTimer >= s->timeBetweenWaves) nextWave();
            break;
        case EndedMatch:
            break;
    }
}

// Ends the wave on the death that reaches enemiesCount: with 10, the tenth starts the pause. A
// death during the pause is counted too, but nextWave() sets the count back to 0.
void KvSurvivalWaves::EnemyDead() {
    if (!Running()) return;
    waveEnemiesDeath += 1;
    const KvSurvivalWave* w = wave();
    if (survivalStage == InWave && (!w || waveEnemiesDeath >= w->enemiesCount)) {
        survivalStage = WaitingWave;
        interWavesTimer = 0;
    }
}

void KvSurvivalWaves::EndMatch() {
    // Does nothing before a successful start or on a second call, so callers may repeat it.
    if (!engine_ || survivalStage == EndedMatch) return;
    survivalStage = EndedMatch;
    for (KvEnemySpawner* s : liveSpawners()) s->SpawnerEnabled = false;
    // Stops every soldier found in the scene, including those that did not come from the waves.
    for (KvEnemyAI* ai : engine_->findObjectsOfType<KvEnemyAI>()) ai->StopAllActivities();
}

}  // namespace game
