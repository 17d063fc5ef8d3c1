#pragma once
// One wave of the survival mode (a data asset): the soldier templates it picks from at random for
// each spawn, how many it spawns and the range its spawn interval is drawn from when it starts.
#include <vector>

#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/scene/scene.h"

namespace game {

class KvSurvivalWave : public rs::DataAsset {
public:
    std::vector<rs::Ref<rs::Entity>> Enemies;  // templates
    int enemiesCount = 10;
    rs::Vec2 timeBetweenSpawn{0, 3};

    // The templates a spawn can be made from (set entries), in order.
    std::vector<rs::Entity*> Templates() const;
};

}  // namespace game
