#pragma once
// One floor of a tower: builds the floor's navigation surface at level start and wakes the
// floor's enemies two seconds later.
#include "platform/core/component.h"
#include "platform/navigation/navigation.h"

namespace game {

class FloorManager : public rs::Component {
public:
    rs::Ref<rs::Entity> Enemies;     // the floor's enemy group, inactive until woken
    rs::Ref<rs::NavMeshSurface> nm;  // the floor's walkable area for the enemies' agents

    void start() override;

private:
    rs::Routine SpawnEnemies();
};

}  // namespace game
