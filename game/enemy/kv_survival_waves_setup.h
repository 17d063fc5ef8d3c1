#pragma once
// The waves of a survival level (a data asset): the wait before the first, the waves in order,
// how many of the last ones repeat once the list runs out, and the pause between two waves.
#include <vector>

#include "game/enemy/kv_survival_wave.h"
#include "platform/core/entity.h"
#include "platform/scene/scene.h"

namespace game {

class KvSurvivalWavesSetup : public rs::DataAsset {
public:
    float initialTimer = 5;
    std::vector<rs::Ref<KvSurvivalWave>> waves;
    int repeatLastWaves = 1;
    float timeBetweenWaves = 5;
    bool spawnItems = true;                  // carried as data
    std::vector<rs::Ref<rs::Entity>> items;  // carried as data

    // The index of the wave after `current` (-1 before the first) in a list of `count` waves:
    // the next one, and past the end the last `repeat` ones over again. `repeat` counts as at
    // least 1 and at most `count`, so the index never leaves the list. -1 when there are none.
    static int NextWaveIndex(int current, int count, int repeat);
};

}  // namespace game
