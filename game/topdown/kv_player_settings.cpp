/*
 * Gives each setting of the shared asset a text name for the engine to reach it by, and builds the
 * stock list of input names that a fresh asset and a newly constructed character controller both
 * start from.
 */
#include "game/topdown/kv_player_settings.h"

#include "platform/core/entity.h"

namespace game {

RS_ASSET(KvPlayerSettings, "KvPlayerSettings") {
    using S = KvPlayerSettings;
    t.field("playerName", &S::playerName);
    t.field("playerCtrlMap", &S::playerCtrlMap);
    t.field("useLives", &S::useLives);
    t.field("livesPerPlayer", &S::livesPerPlayer);
    t.field("UnselectedTextColor", &S::UnselectedTextColor);
    t.field("SelectedTextColor", &S::SelectedTextColor);
    t.field("TypeSelected", &S::TypeSelected);
    t.field("availableCharacters", &S::availableCharacters);
    t.field("selectedCharacters", &S::selectedCharacters);
    t.field("playersInGame", &S::playersInGame);
    t.field("finalPlayerCount", &S::finalPlayerCount);
    t.field("GameType", &S::GameType);
    t.field("useSinglePlayerColor", &S::useSinglePlayerColor);
    t.field("singlePlayerColor", &S::singlePlayerColor);
    t.field("useCoopPlayerColor", &S::useCoopPlayerColor);
    t.field("coopPlayerColor", &S::coopPlayerColor);
    t.field("playerColor", &S::playerColor);
    t.field("teamColor", &S::teamColor);
    t.field("AlwaysShowPickups", &S::AlwaysShowPickups);
    t.field("ActivePickupColor", &S::ActivePickupColor);
    t.field("InactivePickupColor", &S::InactivePickupColor);
    t.field("showPickupText", &S::showPickupText);
    t.field("PickupTextColor", &S::PickupTextColor);
}

// The position in the list is the contract: the controller looks names up by index constants, not
// by text, so inserting or reordering an entry would silently shift the inputs behind it. Index 0
// is "Horizontal" and index 16 "Mouse ScrollWheel"; the length has to agree with kCtrlNames. Each
// caller gets its own copy, which it may remap freely.
std::vector<std::string> KvPlayerSettings::defaultCtrlMap() {
    return {"Horizontal",
            "Vertical",
            "LookX",
            "LookY",
            "FireTrigger",
            "Reload",
            "EquipWeapon",
            "Sprint",
            "Aim",
            "ChangeWTrigger",
            "Roll",
            "Use",
            "Crouch",
            "ChangeWeapon",
            "Throw",
            "Fire",
            "Mouse ScrollWheel"};
}

}  // namespace game
