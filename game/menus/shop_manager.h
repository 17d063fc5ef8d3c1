#pragma once
// The shop screen's frame around the carousel: an interstitial on entry, a way back to the menu.
#include "game/nativebridge/qn_sdk.h"
#include "platform/core/component.h"

namespace game {

class ShopManager : public rs::Component {
public:
    void LoadMenu();
    void onEnable() override;
    void onDisable() override;
    // One handler for the class, made on the first enable and reused by every later one.
    static const QN::AdHandler& interHandler();
};

}  // namespace game
