/*
 * Registers the data of one survival wave and filters its soldier list down to the set entries; a
 * template listed twice stays in twice.
 */
#include "game/enemy/kv_survival_wave.h"

namespace game {

RS_ASSET(KvSurvivalWave, "KvSurvivalWave") {
    t.field("Enemies", &KvSurvivalWave::Enemies);
    t.field("enemiesCount", &KvSurvivalWave::enemiesCount);
    t.field("timeBetweenSpawn", &KvSurvivalWave::timeBetweenSpawn);
}

std::vector<rs::Entity*> KvSurvivalWave::Templates() const {
    std::vector<rs::Entity*> out;
    for (const rs::Ref<rs::Entity>& e : Enemies)
        if (rs::Entity* t = e.get()) out.push_back(t);
    return out;
}

}  // namespace game
