/*
 * Binds names to the members of the level asset and holds no logic of its own, so choosing and
 * advancing levels is left to the code that uses the asset.
 */
#include "game/topdown/kv_level_settings.h"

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
}

}  // namespace game
