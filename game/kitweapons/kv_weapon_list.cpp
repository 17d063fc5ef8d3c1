/*
 * Registers the weapon list's name and its templates as named asset fields.
 */
#include "game/kitweapons/kv_weapon_list.h"

#include "platform/core/entity.h"

namespace game {

RS_ASSET(KvWeaponList, "KvWeaponList") {
    t.field("objectName", &KvWeaponList::objectName);
    t.field("weapons", &KvWeaponList::weapons);
}

}  // namespace game
