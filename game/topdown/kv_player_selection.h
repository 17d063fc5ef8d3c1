#pragma once
// The selection screen: each player joins with its Start button, browses the characters with its
// horizontal axis, confirms with "Use" and takes the confirmation back with "ChangeWeapon". A
// frozen preview of the character stands on the player's spot. Once every player who joined has
// confirmed, the first level of the mode chosen in the main menu loads; the choices go into the
// shared player settings for the game setup there.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"

namespace game {

class KvPlayerSettings;
class KvLevelSettings;
class KvWeaponList;

class KvPlayerSelection : public rs::Component {
public:
    rs::Ref<KvPlayerSettings> playersSettings;
    rs::Ref<KvWeaponList> weaponList;
    rs::Ref<KvLevelSettings> levelSettings;
    std::vector<rs::Ref<rs::Entity>> playerSelectPos;
    std::vector<rs::Ref<rs::Entity>> allPlayerPrefabs;  // templates
    std::vector<rs::Ref<rs::Entity>> actualPlayerPrefabs;
    int playerCount = 0;
    int playerReadyCount = 0;
    bool autoStartPlayer1 = false;
    std::vector<int> actualPlayerSelected;
    std::vector<bool> playersInGame;
    std::vector<bool> characterSelected;
    std::vector<std::string> playerCtrlMap;
    bool m_isAxisInUse = false;
    bool m_isAxisInUse2 = false;
    bool m_isAxisInUse3 = false;
    bool m_isAxisInUse4 = false;

    KvPlayerSelection();
    void start() override;
    void update() override;

    void Join(int index);
    void Browse(int index, int step);
    void Confirm(int index);
    void Cancel(int index);
    // Loads the chosen mode's first level once every player who joined has confirmed; true when
    // it did.
    bool TryLaunch();
    // The most players the chosen mode takes (single player: 1).
    int PlayerCap() const;
    // The level index drawn for a list of `count` levels: 0, or with random levels any of them.
    int FirstLevelIndex(int count);

    static constexpr int kMaxPlayers = 4;

private:
    void showPreview(int index, int character);
    std::string inputName(int index, int name) const;
    bool& axisInUse(int index);
};

}  // namespace game
