#pragma once
// A marker on a weapon mount that shows, in an editor's guides, where a weapon will sit. It does
// nothing while the game runs; this engine has no editor, so the fields are only carried.
#include "platform/core/component.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvWeaponNodeHelper : public rs::Component {
public:
    rs::MeshRef WeaponReference;
    float meshScale = 1;
};

}  // namespace game
