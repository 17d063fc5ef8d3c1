#include "game/level/floor_manager.h"

#include "platform/engine.h"

namespace game {

RS_COMPONENT(FloorManager, "FloorManager") { t.field("Enemies", &FloorManager::Enemies); }

void FloorManager::start() { startRoutine(SpawnEnemies()); }

rs::Routine FloorManager::SpawnEnemies() {
    co_await rs::Seconds(2.0);
    if (rs::Entity* group = Enemies.get()) group->setActive(true);
}

}  // namespace game
