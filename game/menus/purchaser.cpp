/*
 * Turns each pack button into a rewarded video and pays out only when the video reports success.
 * The callback goes through BuyProductID while this component lives, and to the persistent wallet
 * once it is gone. Both paths price the pack with coinsFor, so they grant the same amount.
 */
#include "game/menus/purchaser.h"

#include "game/common/messages.h"
#include "game/common/saturating.h"
#include "game/menus/coin_manager.h"
#include "game/nativebridge/qn_sdk.h"
#include "platform/core/engine.h"

namespace game::Coffer {

RS_COMPONENT(purchaser, "Coffer.purchaser") {
    t.message(msg::Buy500, &purchaser::Buy500);
    t.message(msg::Buy1500, &purchaser::Buy1500);
    t.message(msg::Buy2000, &purchaser::Buy2000);
    t.message(msg::Buy5000, &purchaser::Buy5000);
    t.message(msg::BuyNonConsumable, &purchaser::BuyNonConsumable);
    t.message(msg::BuySubscription, &purchaser::BuySubscription);
    t.message(msg::BuyProductID, &purchaser::BuyProductID);
}

void purchaser::Buy500() {
    watchVideoFor(KProduct500);
}
void purchaser::Buy1500() {
    watchVideoFor(KProduct1500);
}
void purchaser::Buy2000() {
    watchVideoFor(KProduct2000);
}
void purchaser::Buy5000() {
    watchVideoFor(KProduct5000);
}
void purchaser::BuyNonConsumable() {
    watchVideoFor(kProductIDNonConsumable);
}
void purchaser::BuySubscription() {
    watchVideoFor(kProductIDSubscription);
}

int purchaser::coinsFor(const std::string& productId) {
    // The id doubles as the amount: KProduct500 holds "50", so it grants 50 coins. Only the four
    // numeric ids reach std::stoi, so an unknown string cannot make it throw.
    for (const std::string* pack : {&KProduct500, &KProduct1500, &KProduct2000, &KProduct5000})
        if (productId == *pack) return std::stoi(*pack);
    return 0;
}

void purchaser::watchVideoFor(const std::string& productId) {
    // The callback can outlive this component, so it holds a Ref that yields null after
    // destruction, and its own copy of the id.
    rs::Ref<purchaser> self = this;
    QN::Sdk::showVideo([self, productId](QN::AdState state) {
        if (state != QN::SUCC) return;
        if (purchaser* p = self.get()) {
            p->BuyProductID(productId);
            return;
        }
        // The screen changed while the video played. The player still watched it to the end,
        // so the pack goes to the persistent wallet (which writes the stored balance); there is
        // no screen of ours left to reload.
        if (Tovek::CoinManager* wallet = Tovek::CoinManager::Instance.get()) {
            if (int coins = coinsFor(productId)) wallet->AddCoins(coins);
        }
    });
}

void purchaser::BuyProductID(const std::string& productId) {
    int coins = coinsFor(productId);
    if (coins == 0) return;
    rs::Settings& settings = engine().settings();
    // Writing the key directly does not raise CoinsUpdated. The reload below refreshes the labels
    // instead, so it must come after the write.
    settings.setInt(Tovek::CoinManager::PPK_COINS,
                    coinsAfter(settings.getInt(Tovek::CoinManager::PPK_COINS, 0), coins));
    engine().scenes().load(engine().scenes().activeName());
}

}  // namespace game::Coffer
