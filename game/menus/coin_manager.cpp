/*
 * Keeps a coin balance whose authority is the settings store. Both adding and removing go through
 * change(), which re-reads the stored figure, applies the amount, stores the result and then
 * notifies subscribers. The first instance to awake survives scene loads and is the one reached
 * through Instance.
 */
#include "game/menus/coin_manager.h"

#include <algorithm>

#include "game/common/messages.h"
#include "game/common/saturating.h"
#include "platform/core/engine.h"

namespace game::Tovek {

RS_COMPONENT(CoinManager, "Tovek.CoinManager") {
    t.field("initialCoins", &CoinManager::initialCoins);
    t.message(msg::Reset, &CoinManager::Reset);
    t.message(msg::AddCoins, &CoinManager::AddCoins);
    t.message(msg::RemoveCoins, &CoinManager::RemoveCoins);
}

int CoinManager::CoinsEvent::subscribe(Handler handler) {
    int token = next_++;
    handlers_.emplace_back(token, std::move(handler));
    return token;
}

void CoinManager::CoinsEvent::unsubscribe(int token) {
    std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
}

void CoinManager::CoinsEvent::raise(int coins) const {
    // A copy: a handler may unsubscribe itself.
    auto handlers = handlers_;
    for (const auto& [token, handler] : handlers)
        if (handler) handler(coins);
}

void CoinManager::awake() {
    if (!Instance) {
        Instance = this;
        engine().dontDestroyOnLoad(entity());
    } else if (Instance.get() != this) {
        engine().destroyImmediate(entity());
    }
}

void CoinManager::start() {
    Reset();
}

void CoinManager::onDestroy() {
    // A duplicate being destroyed must not clear the surviving wallet's pointer.
    if (Instance.get() == this) Instance = nullptr;
}

int CoinManager::Coins() {
    // Adding 0 puts the stored number through the same limits as a change, so a negative stored
    // value reads as zero.
    coins_ = coinsAfter(engine().settings().getInt(PPK_COINS, initialCoins), 0);
    return coins_;
}

void CoinManager::Reset() {
    Coins();
}

void CoinManager::AddCoins(int amount) {
    change(amount);
}

void CoinManager::RemoveCoins(int amount) {
    change(-amount);
}

void CoinManager::change(int amount) {
    // From the stored balance, not the remembered one: coins others stored since are kept.
    coins_ = coinsAfter(Coins(), amount);
    engine().settings().setInt(PPK_COINS, coins_);
    // Raised after the store is written, so a handler that calls Coins() reads the figure it was
    // passed.
    CoinsUpdated.raise(coins_);
}

}  // namespace game::Tovek
