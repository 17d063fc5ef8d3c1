#include "game/level/floor_manager.h"

#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(FloorManager, "FloorManager") {
    t.field("Enemies", &FloorManager::Enemies);
    t.field("nm", &FloorManager::nm);
}

void FloorManager::start() {
    // Built from the floor as the layout placed it; a failed bake logs its own line.
    if (rs::NavMeshSurface* surface = nm.get()) surface->bake();
    startRoutine(SpawnEnemies());
}

rs::Routine FloorManager::SpawnEnemies() {
    co_await rs::Seconds(2.0);
    if (rs::Entity* group = Enemies.get()) group->setActive(true);
}

}  // namespace game
