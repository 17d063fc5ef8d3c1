#pragma once
// The result screens ("GameWin", "GameOver"): labels, navigation, and an interstitial that falls
// back to a banner once it is closed or cannot be shown.
#include "game/nativebridge/qn_sdk.h"
#include "platform/core/component.h"
#include "platform/ui/ui.h"

namespace game {

class UIManager : public rs::Component {
public:
    rs::Ref<rs::Text> CurrentLevelText;
    rs::Ref<rs::Text> Totalcoins;
    int CurrentLevel = 0;

    void LoadMenu();
    void Shop();
    void Restart();

    void onEnable() override;
    void onDisable() override;
    void start() override;

    // One handler for the class, made on the first enable and reused by every later one.
    static const QN::AdHandler& interHandler();
};

// The interstitial handler of the result and shop screens: a closed or failed interstitial gives
// way to a banner.
void bannerAfterInterstitial(QN::AdState state);

}  // namespace game
