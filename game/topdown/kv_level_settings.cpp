#include "game/topdown/kv_level_settings.h"

#include "game/topdown/kv_player_settings.h"

namespace game {

RS_ASSET(KvLevelSettings, "KvLevelSettings") {
    using S = KvLevelSettings;
    t.field("selectRandomLevel", &S::selectRandomLevel);
    t.field("actualLevel", &S::actualLevel);
    t.field("availableSinglePlayerLevels", &S::availableSinglePlayerLevels);
    t.field("availableCoopLevels", &S::availableCoopLevels);
    t.field("availableMultiplayerLevels", &S::availableMultiplayerLevels);
    t.field("availableSurvivalLevels", &S::availableSurvivalLevels);
    t.field("availableTowerDefenseLevels", &S::availableTowerDefenseLevels);
    t.field("availableTeamDeathMatchLevels", &S::availableTeamDeathMatchLevels);
}

const std::vector<std::string>* KvLevelSettings::LevelsOfMode(int mode) const {
    switch (mode) {
        case KvPlayerSettings::SinglePlayer:
            return &availableSinglePlayerLevels;
        case KvPlayerSettings::Cooperative:
            return &availableCoopLevels;
        case KvPlayerSettings::DeathMatch:
            return &availableMultiplayerLevels;
        case KvPlayerSettings::Survival:
            return &availableSurvivalLevels;
        case KvPlayerSettings::TowerDefense:
            return &availableTowerDefenseLevels;
        case KvPlayerSettings::TeamDeathMatch:
            return &availableTeamDeathMatchLevels;
        default:
            return nullptr;
    }
}

}  // namespace game
