/*
 * Fills the result labels once at start from the stored settings and turns button messages into
 * scene loads. Enabling requests an interstitial whose handler may put up a banner; disabling
 * hides both, since either can be showing by then.
 */
#include "game/menus/ui_manager.h"

#include "game/common/messages.h"
#include "game/common/saturating.h"
#include "game/common/scenes.h"
#include "game/common/settings_keys.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(UIManager, "UIManager") {
    t.field("CurrentLevelText", &UIManager::CurrentLevelText);
    t.field("Totalcoins", &UIManager::Totalcoins);
    t.field("CurrentLevel", &UIManager::CurrentLevel);
    t.message(msg::LoadMenu, &UIManager::LoadMenu);
    t.message(msg::Shop, &UIManager::Shop);
    t.message(msg::Restart, &UIManager::Restart);
}

// Off Android the interstitial's ERROR arrives inside onEnable, so the banner request is made
// there as well; that request carries no handler, so its own ERROR ends the chain.
void bannerAfterInterstitial(QN::AdState state) {
    if (state == QN::CLOSE || state == QN::ERROR) QN::Sdk::showBanner();
}

const QN::AdHandler& UIManager::interHandler() {
    static const QN::AdHandler handler = bannerAfterInterstitial;
    return handler;
}

void UIManager::onEnable() {
    QN::Sdk::showInter(interHandler());
}

void UIManager::onDisable() {
    QN::Sdk::hideInter();
    QN::Sdk::hideBanner();
}

void UIManager::start() {
    engine().input().setCursorLocked(false);
    rs::Settings& settings = engine().settings();
    // With 4 stored, the GameWin scene shows 4 and any other scene shows 5.
    CurrentLevel = settings.getInt(keys::Level, 0);
    // A win has already advanced the stored level, so both screens show the level just played.
    // Counted in a wider type: the largest stored level still shows a positive number.
    const long long shown = engine().scenes().activeName() == scenes::GameWin
                                ? CurrentLevel
                                : static_cast<long long>(CurrentLevel) + 1;
    if (rs::Text* t = CurrentLevelText.get()) t->text = "关卡: " + std::to_string(shown);
    if (rs::Text* t = Totalcoins.get())
        t->text = "$" + std::to_string(coinsAfter(settings.getInt(keys::Coins, 0), 0));
}

void UIManager::LoadMenu() {
    engine().scenes().load(scenes::Menu);
}
void UIManager::Shop() {
    engine().scenes().load(scenes::Shop);
}
void UIManager::Restart() {
    engine().scenes().load(scenes::Game);
}

}  // namespace game
