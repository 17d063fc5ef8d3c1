#pragma once
// Runs one helicopter level: copies the layout for the stored level, shows the chosen character,
// lifts the helicopter to the top floor, counts lives, coins and standing enemies, and decides the
// level. Other subsystems reach it through `instance` and skip their call when it is absent.
#include <string>
#include <vector>

#include "platform/animation/animation.h"
#include "platform/core/component.h"
#include "platform/ui/ui.h"

namespace game {

class GameManager : public rs::Component {
public:
    static inline rs::Ref<GameManager> instance;

    int TotalTarget = 0;  // not read by the level logic
    int targets = 0;
    bool GameEnd = false;
    int life = 10;
    rs::Ref<rs::Animator> DamageVFX;
    int coins = 0;
    rs::Ref<rs::Text> Health;
    rs::Ref<rs::Text> level;
    rs::Ref<rs::Text> CoinText;
    rs::Ref<rs::Entity> Helicopter;
    bool started = false;
    int CurrentLevel = 0;
    std::vector<rs::Ref<rs::Entity>> players;
    std::vector<rs::Ref<rs::Entity>> Level;  // layout templates, one per level

    void Score();
    void AddMoney();
    void GameOver();
    void GameWin();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // The layout played for a stored level number: past the last layout the layouts repeat in
    // order, so a level always starts (the labels keep counting up).
    static int layoutIndex(int storedLevel, int layoutCount);
    // Start height of the helicopter for a layout with n direct children.
    static float helicopterHeight(int childCount);
    // The "Level" label for a stored level number: 关卡 followed by the level counted from 1.
    static std::string levelLabel(int storedLevel);

private:
    rs::Routine DelayStart();
};

}  // namespace game
