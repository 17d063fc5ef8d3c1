#include "game/level/game_manager.h"

#include "game/common/messages.h"
#include "game/common/saturating.h"
#include "game/common/scenes.h"
#include "game/common/settings_keys.h"
#include "game/common/tags.h"
#include "game/menus/character_manager.h"
#include "game/nativebridge/qn_sdk.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(GameManager, "GameManager") {
    t.field("TotalTarget", &GameManager::TotalTarget);
    t.field("targets", &GameManager::targets);
    t.field("GameEnd", &GameManager::GameEnd);
    t.field("life", &GameManager::life);
    t.field("DamageVFX", &GameManager::DamageVFX);
    t.field("coins", &GameManager::coins);
    t.field("Health", &GameManager::Health);
    t.field("level", &GameManager::level);
    t.field("CoinText", &GameManager::CoinText);
    t.field("Helicopter", &GameManager::Helicopter);
    t.field("started", &GameManager::started);
    t.field("CurrentLevel", &GameManager::CurrentLevel);
    t.field("players", &GameManager::players);
    t.field("Level", &GameManager::Level);
    t.message(msg::Score, &GameManager::Score);
    t.message(msg::AddMoney, &GameManager::AddMoney);
    t.message(msg::GameOver, &GameManager::GameOver);
    t.message(msg::GameWin, &GameManager::GameWin);
}

namespace {
void setText(const rs::Ref<rs::Text>& t, std::string s) {
    if (rs::Text* text = t.get()) text->text = std::move(s);
}
}  // namespace

int GameManager::layoutIndex(int storedLevel, int layoutCount) {
    if (layoutCount <= 0) return -1;
    int i = storedLevel % layoutCount;
    return i < 0 ? i + layoutCount : i;
}

float GameManager::helicopterHeight(int childCount) {
    return (static_cast<float>(childCount) - 2.0f) * 2.5f + 1.5f;
}

std::string GameManager::levelLabel(int storedLevel) {
    // In a wider type: the largest stored level still shows a positive number.
    return "关卡 " + std::to_string(static_cast<long long>(storedLevel) + 1);
}

void GameManager::awake() {
    // One manager per level: a second copy removes its entity at once, so it never goes live:
    // no banner call, no second tower, nothing of the running level touched.
    if (!instance)
        instance = this;
    else if (instance.get() != this)
        engine().destroyImmediate(entity());
}

void GameManager::onDestroy() {
    if (instance.get() == this || !instance) instance = nullptr;
}

void GameManager::onEnable() {
    QN::Sdk::showBanner();
}
void GameManager::onDisable() {
    QN::Sdk::hideBanner();
}

void GameManager::start() {
    rs::Settings& settings = engine().settings();
    started = false;
    CurrentLevel = settings.getInt(keys::Level, 0);
    setText(level, levelLabel(CurrentLevel));
    // The same clamping as the shop's carousel, so an out-of-range "Player" plays the character
    // the shop shows as chosen instead of none.
    const int player =
        CharacterManager::clampedIndex(settings.getInt(keys::Player, 0), static_cast<int>(players.size()));
    if (player >= 0)
        if (rs::Entity* p = players[static_cast<size_t>(player)].get()) p->setActive(true);
    life = 10;
    setText(Health, std::to_string(life));
    GameEnd = false;
    coins = 0;
    setText(CoinText, "+$" + std::to_string(coins));
    int layout = layoutIndex(CurrentLevel, static_cast<int>(Level.size()));
    if (layout >= 0) {
        if (rs::Entity* tmpl = Level[static_cast<size_t>(layout)].get()) {
            engine().instantiate(*tmpl, tmpl->transform().position(), tmpl->transform().rotation());
            float h = helicopterHeight(static_cast<int>(tmpl->transform().childCount()));
            if (rs::Entity* heli = Helicopter.get()) heli->transform().setPosition({0, h, 0});
        }
    }
    startRoutine(DelayStart());
}

rs::Routine GameManager::DelayStart() {
    co_await rs::Seconds(2.5);
    started = true;
}

void GameManager::update() {
    if (!started) return;
    targets = engine().countActiveWithTag(tags::Enemy);
    if (targets == 0 && !GameEnd) {
        GameEnd = true;
        GameWin();
    }
    // Lives can jump past zero in one frame (two hits), so the loss test is "no lives left",
    // not "exactly zero". It does not look at GameEnd: a win and a loss in the same frame both
    // request their scene, and the later request (the loss) is the one loaded.
    if (life <= 0) {
        GameOver();
        GameEnd = true;
    }
}

void GameManager::Score() {
    --life;
    if (rs::Animator* vfx = DamageVFX.get()) vfx->setTrigger("Hit");
    setText(Health, std::to_string(life));
    if (life == 1)
        if (rs::Animator* vfx = DamageVFX.get()) vfx->setBool("Die", true);
}

void GameManager::AddMoney() {
    coins = saturatingAdd(coins, 10);
    rs::Settings& settings = engine().settings();
    settings.setInt(keys::Coins, coinsAfter(settings.getInt(keys::Coins, 0), 10));
    setText(CoinText, "$" + std::to_string(coins));
}

void GameManager::GameWin() {
    engine().settings().setInt(keys::Level, saturatingAdd(CurrentLevel, 1));
    engine().scenes().load(scenes::GameWin);
}

void GameManager::GameOver() {
    engine().scenes().load(scenes::GameOver);
}

}  // namespace game
