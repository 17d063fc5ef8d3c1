#pragma once
// The player's state carried from one single-player level to the next: a component on an entity
// that survives scene loads. Only the first record lives: a record made while `player1` holds
// another destroys its own entity at once. It is found by its entity's name, "playerInfo_"
// followed by the player number.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"

namespace game {

class KvPlayerInfo : public rs::Component {
public:
    static rs::Ref<KvPlayerInfo> player1;

    int playerNumber = 0;
    bool usingJoystick = false;
    rs::Vec3 lastPlayerPosition{0};
    std::string playerName = "none";
    int lives = 0;
    int health = 100;
    int actualHealth = 100;
    int maxWeaponCount = 2;
    // Per slot: the weapon's index in the weapon list (-1 for an empty slot), the bullets in its
    // magazine and its spare magazines.
    std::vector<int> weapons;
    std::vector<int> weaponsAmmo;
    std::vector<int> weaponsClips;
    std::vector<rs::Ref<rs::Entity>> grenadeType;  // templates
    int grenades = 0;
    bool loadPrevSettings = false;
    int lastObjectiveActive = 0;

    void awake() override;
    void onDestroy() override;
};

}  // namespace game
