#pragma once
// The level settings (a data asset shared by every scene): the level scenes of each mode in play
// order and the index of the current one, carried from one level to the next in memory only.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/scene/scene.h"

namespace game {

class KvLevelSettings : public rs::DataAsset {
public:
    bool selectRandomLevel = false;
    int actualLevel = 0;
    std::vector<std::string> availableSinglePlayerLevels;
    std::vector<std::string> availableCoopLevels;
    std::vector<std::string> availableMultiplayerLevels;
    std::vector<std::string> availableSurvivalLevels;
    std::vector<std::string> availableTowerDefenseLevels;
};

}  // namespace game
