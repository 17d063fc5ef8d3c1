// KvTopDownCharController: the player record carried between single-player levels.
#include "game/kitweapons/kv_weapon.h"
#include "game/kitweapons/kv_weapon_list.h"
#include "game/topdown/kv_player_info.h"
#include "game/topdown/kv_top_down_char_controller.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "platform/core/engine.h"

namespace game {

namespace {

// Fills the record's weapon slots from the inventory. An empty slot is stored as -1 (no weapon
// type, no ammunition), so a load never takes it for the first weapon of the list.
void fillSlots(KvPlayerInfo& info, const KvTopDownCharInventory& inv) {
    const size_t n = inv.Weapon.size();
    info.weapons.assign(n, -1);
    info.weaponsAmmo.assign(n, -1);
    info.weaponsClips.assign(n, -1);
    for (size_t i = 0; i < n; ++i) {
        const rs::Entity* w = inv.Weapon[i].get();
        const KvWeapon* kv = w ? w->getComponent<KvWeapon>() : nullptr;
        if (!kv) continue;
        info.weapons[i] = i < inv.actualWeaponTypes.size() ? inv.actualWeaponTypes[i] : -1;
        info.weaponsAmmo[i] = kv->ActualBullets;
        info.weaponsClips[i] = kv->ActualClips;
    }
}

}  // namespace

void KvTopDownCharController::CreatePlayerInfo() {
    rs::Engine& e = engine();
    e.log().info("player Info NOT found - Saving Info");
    rs::Entity& holder =
        e.createEntity(KvTopDownCharInventory::kPlayerInfoPrefix + std::to_string(playerNmb));
    auto* info = holder.addComponent<KvPlayerInfo>();
    // A record made while another one lives removed itself.
    if (!info || holder.destroyed()) return;
    KvTopDownCharInventory* inv = getComponent<KvTopDownCharInventory>();
    info->playerNumber = playerNmb;
    info->usingJoystick = JoystickEnabled;
    if (!inv) return;
    info->health = inv->Health;
    info->actualHealth = inv->ActualHealth;
    info->maxWeaponCount = inv->playerWeaponLimit;
    fillSlots(*info, *inv);
}

void KvTopDownCharController::SavePlayerInfo() {
    rs::Engine& e = engine();
    e.log().info("Saving Player Info");
    KvPlayerInfo* info = KvPlayerInfo::player1.get();
    KvTopDownCharInventory* inv = getComponent<KvTopDownCharInventory>();
    if (!info) return;
    info->playerNumber = playerNmb;
    info->usingJoystick = JoystickEnabled;
    if (!inv) return;
    info->health = inv->Health;
    info->actualHealth = inv->ActualHealth;
    info->maxWeaponCount = inv->playerWeaponLimit;
    fillSlots(*info, *inv);
    info->playerName = inv->entity().name();
    info->grenades = inv->grenadesCount;
}

void KvTopDownCharController::LoadPlayerInfo() {
    rs::Engine& e = engine();
    e.log().info("player Info found - Loading Info");
    KvPlayerInfo* info = KvPlayerInfo::player1.get();
    KvTopDownCharInventory* inv = getComponent<KvTopDownCharInventory>();
    if (!info || !inv) return;
    JoystickEnabled = info->usingJoystick;
    inv->Health = info->health;
    inv->ActualHealth = info->actualHealth;
    // The inventory copies the list itself only later in its set-up.
    const std::vector<rs::Ref<rs::Entity>>* list = nullptr;
    if (const KvWeaponList* wl = inv->WeaponListObject.get())
        list = &wl->weapons;
    else if (!inv->WeaponList.empty())
        list = &inv->WeaponList;
    const size_t slots =
        std::min(info->weapons.size(), static_cast<size_t>(std::max(0, inv->playerWeaponLimit)));
    std::vector<rs::Ref<rs::Entity>> initial;
    for (size_t i = 0; i < slots; ++i) {
        const int type = info->weapons[i];
        // An empty slot, or an index the list does not have (a record from another build).
        if (!list || type < 0 || static_cast<size_t>(type) >= list->size()) continue;
        initial.push_back((*list)[static_cast<size_t>(type)]);
    }
    if (!initial.empty() || !info->weapons.empty()) inv->InitialWeapons = initial;
    inv->grenadesCount = info->grenades;
}

}  // namespace game
