/*
 * Requests an interstitial each time the shop screen is enabled, hides it and the banner on
 * disable, and loads the menu scene on request.
 */
#include "game/menus/shop_manager.h"

#include "game/common/messages.h"
#include "game/common/scenes.h"
#include "game/menus/ui_manager.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(ShopManager, "ShopManager") {
    t.message(msg::LoadMenu, &ShopManager::LoadMenu);
}

const QN::AdHandler& ShopManager::interHandler() {
    // Being static, it outlives each ShopManager, so the returned reference stays valid.
    static const QN::AdHandler handler = bannerAfterInterstitial;
    return handler;
}

void ShopManager::onEnable() {
    QN::Sdk::showInter(interHandler());
}

void ShopManager::onDisable() {
    QN::Sdk::hideInter();
    QN::Sdk::hideBanner();
}

void ShopManager::LoadMenu() {
    engine().scenes().load(scenes::Menu);
}

}  // namespace game
