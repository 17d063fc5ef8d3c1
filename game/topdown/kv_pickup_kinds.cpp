// The pickup kinds: names and what each hands over.
#include "game/topdown/kv_pickup_kinds.h"
#include "game/topdown/kv_player_settings.h"

#include <algorithm>

#include "game/kitweapons/kv_weapon.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(KvPickupAmmo, "KvPickupAmmo") {
    t.base<KvPickupObject>();
    t.field("LoadType", &KvPickupAmmo::LoadType);
}
RS_COMPONENT(KvPickupGrenades, "KvPickupGrenades") {
    t.base<KvPickupObject>();
    t.field("quantity", &KvPickupGrenades::quantity);
}
RS_COMPONENT(KvPickupHealth, "KvPickupHealth") {
    t.base<KvPickupObject>();
}
RS_COMPONENT(KvPickupKey, "KvPickupKey") {
    t.base<KvPickupObject>();
    t.field("KeyType", &KvPickupKey::KeyType);
}
RS_COMPONENT(KvPickupWeapon, "KvPickupWeapon") {
    t.base<KvPickupObject>();
    t.field("WeaponType", &KvPickupWeapon::WeaponType);
}

// ---- ammunition -------------------------------------------------------------------------------

void KvPickupAmmo::SetName() {
    // LoadType is a plain int underneath, so a value other than 4, 2 or 1 is possible; it falls
    // through to the bare "Ammo" label.
    switch (LoadType) {
        case Small:
            itemName = "Small Ammo";
            break;
        case Medium:
            itemName = "Medium Ammo";
            break;
        case Full:
            itemName = "Full Ammo";
            break;
        default:
            itemName = "Ammo";
            break;
    }
}

bool KvPickupAmmo::Give(KvTopDownCharInventory& inventory, int activeWeapon) {
    const auto slot = static_cast<size_t>(activeWeapon);
    // held stays null for a negative index, an index past the slots or an empty slot. These, like
    // an entity without a KvWeapon, end in the early return below.
    rs::Entity* held =
        activeWeapon >= 0 && slot < inventory.Weapon.size() ? inventory.Weapon[slot].get() : nullptr;
    KvWeapon* kv = held ? held->getComponent<KvWeapon>() : nullptr;
    // An empty hand loads nothing; the pickup is still taken.
    if (!kv) return true;
    // The enum value is the divisor of the weapon's Clips: with Clips 8, Full gives 8, Medium 4
    // and Small 2. Integer division drops the remainder, so Small on a weapon with Clips 3 gives
    // 0. The test for a positive LoadType keeps a value of 0 from dividing by zero.
    const int share = static_cast<int>(LoadType) > 0 ? kv->Clips / static_cast<int>(LoadType) : 0;
    // The pickup adds its share of magazines: a small box never takes away what is carried.
    kv->ActualClips = std::min(kv->Clips, std::max(kv->ActualClips, 0) + share);
    // The magazine is filled whatever the share came to, and the refill is not deducted from
    // ActualClips. Both counts are set before the GUI call that follows them.
    kv->ActualBullets = kv->Bullets;
    kv->UpdateWeaponGUI();
    return true;
}

// ---- grenades, health, keys -------------------------------------------------------------------

void KvPickupGrenades::SetName() {
    itemName = "Grenades x" + std::to_string(quantity);
}

bool KvPickupGrenades::Give(KvTopDownCharInventory& inventory, int) {
    inventory.LoadGrenades(quantity);
    return true;
}

void KvPickupHealth::SetName() {
    itemName = "Health Pack";
}

bool KvPickupHealth::Give(KvTopDownCharInventory& inventory, int) {
    // The pack carries no amount of its own: what is passed is the inventory's own Health field.
    inventory.SetHealth(inventory.Health);
    return true;
}

void KvPickupKey::SetName() {
    // Indexed by the values of the Key enum, so the order here must stay Blue 0, Yellow 1, Red 2,
    // Full 3.
    static constexpr const char* kNames[] = {"Blue", "Yellow", "Red", "Full"};
    const int k = static_cast<int>(KeyType);
    itemName = k >= 0 && k < 4 ? kNames[k] : "Key";
}

bool KvPickupKey::Give(KvTopDownCharInventory& inventory, int) {
    inventory.PickupKey(static_cast<int>(KeyType));
    return true;
}

// ---- weapons ----------------------------------------------------------------------------------

void KvPickupWeapon::SetName() {
    const int w = static_cast<int>(WeaponType);
    // With no name list the label keeps the itemName it already had, and nothing is logged.
    if (weaponNames.empty()) return;
    if (w < 0 || static_cast<size_t>(w) >= weaponNames.size()) {
        engine().log().warning("{}: weapon kind {} is not in the weapon list of {}", entity().name(), w,
                               weaponNames.size());
        return;
    }
    itemName = weaponNames[static_cast<size_t>(w)];
}

bool KvPickupWeapon::Give(KvTopDownCharInventory& inventory, int) {
    const int w = static_cast<int>(WeaponType);
    // The range tests must come before the null test, which indexes the list with w. Returning
    // false makes PickupObjectNow stop before it sends its messages and destroys the entity.
    if (w < 0 || static_cast<size_t>(w) >= inventory.WeaponList.size() ||
        !inventory.WeaponList[static_cast<size_t>(w)]) {
        // A kind the weapon list lacks: nothing to hand over, and the pickup stays for the designer to see.
        engine().log().warning("{}: weapon kind {} is not in {}'s weapon list; not taken", entity().name(), w,
                               inventory.entity().name());
        return false;
    }
    inventory.PickupWeapon(w);
    return true;
}

}  // namespace game
