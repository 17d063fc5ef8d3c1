/*
 * Registers the mount marker's mesh reference and scale as named component fields.
 */
#include "game/kitweapons/kv_weapon_node_helper.h"

namespace game {

RS_COMPONENT(KvWeaponNodeHelper, "KvWeaponNodeHelper") {
    t.field("WeaponReference", &KvWeaponNodeHelper::WeaponReference);
    t.field("meshScale", &KvWeaponNodeHelper::meshScale);
}

}  // namespace game
