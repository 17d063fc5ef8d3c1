#pragma once
// The shared list of weapon templates the top-down modes choose from (a data asset). The
// character inventory copies it at start-up and picks weapons by index; the game setup reads
// each entry's WeaponName; the player selection shows entry 1 in the preview hands.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/scene/scene.h"

namespace game {

class KvWeaponList : public rs::DataAsset {
public:
    std::string objectName = "Weapon List";
    std::vector<rs::Ref<rs::Entity>> weapons;  // templates, each carrying a KvWeapon
};

}  // namespace game
