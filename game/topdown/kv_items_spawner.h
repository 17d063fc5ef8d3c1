#pragma once
// Puts a random item from its list on one of its spots (a pedestal each) and, once the item is
// taken, a new one after a delay. Without spots the item appears at the spawner itself; without
// items the spawner stays idle.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"

namespace game {

class KvPlayerSettings;

class KvItemsSpawner : public rs::Component {
public:
    std::vector<rs::Ref<rs::Entity>> items;           // templates
    std::vector<rs::Ref<rs::Entity>> spawnPositions;  // spots, held as their entities
    rs::Ref<rs::Entity> spawnedItem;
    rs::Ref<KvPlayerSettings> settings;
    std::vector<std::string> weaponNames;
    bool spawnOnce = false;
    float timeAfterRespawn = 10;
    float timer = 0;
    rs::Ref<rs::Entity> baseMesh;  // template
    rs::Ref<rs::Entity> spawnVFX;  // template
    std::vector<rs::Ref<rs::Entity>> actualSpawnVFX;

    void start() override;
    void update() override;
    void SpawnItem();
};

}  // namespace game
