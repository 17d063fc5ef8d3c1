#pragma once
// Bakes the navigation surface on its entity when the scene starts, from the colliders under it,
// so a level built from scene data (an arena of walls and cover) has its walkable area before
// the first soldier plans a path. Put it after the surface, on an entity placed before the
// soldiers.
#include "platform/core/component.h"

namespace game {

class KvNavSurfaceBaker : public rs::Component {
public:
    void start() override;
};

}  // namespace game
