/*
 * Keeps a single player record alive across scene loads through the static player1: awake claims
 * it and onDestroy gives it up, so a later record can take its place.
 */
#include "game/topdown/kv_player_info.h"

#include "platform/core/engine.h"

namespace game {

rs::Ref<KvPlayerInfo> KvPlayerInfo::player1;

RS_COMPONENT(KvPlayerInfo, "KvPlayerInfo") {
    using P = KvPlayerInfo;
    t.field("playerNumber", &P::playerNumber);
    t.field("usingJoystick", &P::usingJoystick);
    t.field("lastPlayerPosition", &P::lastPlayerPosition);
    t.field("playerName", &P::playerName);
    t.field("lives", &P::lives);
    t.field("health", &P::health);
    t.field("actualHealth", &P::actualHealth);
    t.field("maxWeaponCount", &P::maxWeaponCount);
    t.field("weapons", &P::weapons);
    t.field("weaponsAmmo", &P::weaponsAmmo);
    t.field("weaponsClips", &P::weaponsClips);
    t.field("grenadeType", &P::grenadeType);
    t.field("grenades", &P::grenades);
    t.field("loadPrevSettings", &P::loadPrevSettings);
    t.field("lastObjectiveActive", &P::lastObjectiveActive);
}

void KvPlayerInfo::awake() {
    KvPlayerInfo* live = player1.get();
    if (live && live != this) {
        // Returning here keeps the duplicate from replacing player1 or being marked to survive
        // loads.
        engine().destroyImmediate(entity());
        return;
    }
    player1 = this;
    engine().dontDestroyOnLoad(entity());
}

void KvPlayerInfo::onDestroy() {
    // A duplicate destroyed in awake also ends up here; the comparison stops it from clearing the
    // reference to the live record.
    if (player1.get() == this) player1 = nullptr;
}

}  // namespace game
