#pragma once
// The coin wallet: one persistent component that the shop spends from and adds to.
//
// The balance itself lives in stored "COINS". Kills and coin packs write that key directly, so a
// wallet that trusted a copy in memory would overwrite their coins with its own older figure the
// next time it added or spent. Every read and every change therefore starts from the store; the
// copy in memory is only what the wallet saw last (for the state dump and for Reset's callers).
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/component.h"

namespace game::Tovek {

class CoinManager : public rs::Component {
public:
    static constexpr const char* PPK_COINS = "COINS";

    // Handlers taking the new balance; subscribe returns a token for unsubscribe.
    class CoinsEvent {
    public:
        using Handler = std::function<void(int)>;
        int subscribe(Handler handler);
        void unsubscribe(int token);
        void raise(int coins) const;
        bool empty() const { return handlers_.empty(); }

    private:
        std::vector<std::pair<int, Handler>> handlers_;
        int next_ = 1;
    };

    // The first wallet created; later copies remove their own entity.
    static inline rs::Ref<CoinManager> Instance;
    // Raised after every AddCoins and RemoveCoins with the new balance.
    static CoinsEvent CoinsUpdated;

    int initialCoins = 0;  // the balance before "COINS" was ever stored

    // The balance: stored "COINS", or initialCoins while the key has never been written. It is
    // never below zero and never wraps past the int range: changes stop at both ends.
    int Coins();
    // Re-reads the balance from the store.
    void Reset();
    void AddCoins(int amount);
    // Callers check the balance first; a removal past it leaves zero, never a debt.
    void RemoveCoins(int amount);

    void awake() override;
    void start() override;
    void onDestroy() override;

    // What the wallet read or wrote last.
    int lastSeenCoins() const { return coins_; }

private:
    void change(int amount);
    int coins_ = 0;
};

inline CoinManager::CoinsEvent CoinManager::CoinsUpdated;

}  // namespace game::Tovek
