/*
 * Fills the menu's labels from stored settings in start, then answers button messages by loading
 * scenes or calling the QN bridge. Nothing here listens for later changes, so the labels keep what
 * start read. A label reference may be empty, and each is checked before use.
 */
#include "game/menus/menu_manager.h"

#include "game/common/messages.h"
#include "game/common/saturating.h"
#include "game/common/scenes.h"
#include "game/common/settings_keys.h"
#include "game/nativebridge/qn_sdk.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(MenuManager, "MenuManager") {
    t.field("RateUsUrl", &MenuManager::RateUsUrl);
    t.field("MoreGamesURL", &MenuManager::MoreGamesURL);
    t.field("CurrentLevelText", &MenuManager::CurrentLevelText);
    t.field("Totalcoins", &MenuManager::Totalcoins);
    t.field("Subject", &MenuManager::Subject);
    t.field("Body", &MenuManager::Body);
    t.field("CurrentLevel", &MenuManager::CurrentLevel);
    t.field("coins", &MenuManager::coins);
    t.field("moreGameTxt", &MenuManager::moreGameTxt);
    t.field("serviceEmail", &MenuManager::serviceEmail);
    t.message(msg::LoadLevel, &MenuManager::LoadLevel);
    t.message(msg::Restart, &MenuManager::Restart);
    t.message(msg::Home, &MenuManager::Home);
    t.message(msg::Shop, &MenuManager::Shop);
    t.message(msg::RateUs, &MenuManager::RateUs);
    t.message(msg::MoreGames, &MenuManager::MoreGames);
    t.message(msg::ShowPrivacy, &MenuManager::ShowPrivacy);
    t.message(msg::ShareClick, &MenuManager::ShareClick);
}

// Runs on every enable, so the banner is requested again whenever the menu is switched back on;
// the labels are not refreshed with it.
void MenuManager::onEnable() {
    QN::Sdk::showBanner();
}

void MenuManager::start() {
    rs::Settings& settings = engine().settings();
    CurrentLevel = settings.getInt(keys::Level, 0);
    // Counted from 1 in a wider type: the largest stored level still shows a positive number.
    if (rs::Text* t = CurrentLevelText.get())
        t->text = "关卡: " + std::to_string(static_cast<long long>(CurrentLevel) + 1);
    // Adding 0 only applies the balance limits: a negative stored figure shows as $0, as does a
    // key never written.
    if (rs::Text* t = Totalcoins.get())
        t->text = "$" + std::to_string(coinsAfter(settings.getInt(keys::Coins, 0), 0));
    if (rs::Entity* more = moreGameTxt.get()) more->setActive(QN::Sdk::getChannel() == QN::OPPO);
    if (rs::Text* t = serviceEmail.get()) t->text = QN::Sdk::getServiceEmail();
}

void MenuManager::LoadLevel() {
    engine().scenes().load(scenes::Game);
}
void MenuManager::Restart() {
    engine().scenes().load(scenes::Game);
}
void MenuManager::Home() {
    engine().scenes().load(scenes::Menu);
}
void MenuManager::Shop() {
    engine().scenes().load(scenes::Shop);
}

void MenuManager::MoreGames() {
    // Repeats the channel test made in start, so on other channels the message does nothing,
    // however it arrives.
    if (QN::Sdk::getChannel() == QN::OPPO) QN::Sdk::showMoreGame();
}

void MenuManager::ShowPrivacy() {
    QN::Sdk::showPrivacy();
}

void MenuManager::ShareClick() {
    startRoutine(StartShare());
}

rs::Routine MenuManager::StartShare() {
    // The share call is made once the frame has ended, not inside the click's handler, and Subject
    // and Body are read at that moment.
    co_await rs::EndOfFrame();
    engine().share().share(Subject, Body);
}

}  // namespace game
