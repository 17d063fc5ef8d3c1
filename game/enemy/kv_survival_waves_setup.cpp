/*
 * Binds the wave asset's fields to their names in scene data and picks the index of the wave that
 * follows the current one.
 */
#include "game/enemy/kv_survival_waves_setup.h"

#include <algorithm>

namespace game {

RS_ASSET(KvSurvivalWavesSetup, "KvSurvivalWavesSetup") {
    t.field("initialTimer", &KvSurvivalWavesSetup::initialTimer);
    t.field("waves", &KvSurvivalWavesSetup::waves);
    t.field("repeatLastWaves", &KvSurvivalWavesSetup::repeatLastWaves);
    t.field("timeBetweenWaves", &KvSurvivalWavesSetup::timeBetweenWaves);
    t.field("spawnItems", &KvSurvivalWavesSetup::spawnItems);
    t.field("items", &KvSurvivalWavesSetup::items);
}

int KvSurvivalWavesSetup::NextWaveIndex(int current, int count, int repeat) {
    if (count <= 0) return -1;
    const int next = std::max(current, -1) + 1;
    if (next < count) return next;
    // With 5 waves and a repeat of 2, index 4 leads to 5 - 2 = 3, then 4, then 3 again.
    return std::clamp(next - std::clamp(repeat, 1, count), 0, count - 1);
}

}  // namespace game
