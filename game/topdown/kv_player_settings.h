#pragma once
// The shared player settings (a data asset): the mode chosen in the main menu, the players who
// joined and their characters, the input names, lives and the player, team and pickup colours.
// The game setup, the controller, the inventory and the pickups read it; the menus write it, and
// what they write lasts until the program ends.
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/scene/scene.h"

namespace game {

class KvPlayerSettings : public rs::DataAsset {
public:
    // Numbered differently from the game setup's own modes.
    enum GameMode : int { SinglePlayer = 0, Cooperative = 1, DeathMatch = 2, Survival = 3, TowerDefense = 4 };

    std::vector<std::string> playerName{"Player 1", "Player 2", "Player 3", "Player 4"};
    std::vector<std::string> playerCtrlMap = defaultCtrlMap();
    bool useLives = false;
    int livesPerPlayer = 3;
    rs::Color UnselectedTextColor{0.2f, 0.2f, 0.8f, 1};
    rs::Color SelectedTextColor{0.3f, 0.8f, 0.3f, 1};
    GameMode TypeSelected = SinglePlayer;
    std::vector<rs::Ref<rs::Entity>> availableCharacters;  // templates
    std::vector<rs::Ref<rs::Entity>> selectedCharacters;   // templates
    std::vector<bool> playersInGame;
    int finalPlayerCount = 0;
    int GameType = 0;
    bool useSinglePlayerColor = false;
    rs::Color singlePlayerColor{1, 1, 1, 1};
    bool useCoopPlayerColor = false;
    std::vector<rs::Color> coopPlayerColor;
    std::vector<rs::Color> playerColor;
    std::vector<rs::Color> teamColor;
    bool AlwaysShowPickups = false;
    rs::Color ActivePickupColor{0.2f, 1, 0.2f, 1};
    rs::Color InactivePickupColor{0.3f, 0.3f, 0.3f, 0.4f};
    bool showPickupText = false;
    rs::Color PickupTextColor{0.2f, 1, 0.2f, 1};

    // The 17 input names of a top-down player, in the order the controller and the input driver
    // index them.
    static std::vector<std::string> defaultCtrlMap();
    static constexpr int kCtrlNames = 17;
};

}  // namespace game
