// The coin wallet, the coin packs and the rule that no mix of kills, packs, videos and purchases
// loses a coin the player earned.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "game/common/settings_keys.h"
#include "game/menus/coin_manager.h"
#include "game/menus/purchaser.h"
#include "game/nativebridge/fake_java_bridge.h"
#include "shop_fixture.h"

namespace {

using game::Tovek::CoinManager;
using shoptest::ShopTest;

int coins(rs::Engine& e) {
    return e.settings().getInt(game::keys::Coins);
}

TEST_F(ShopTest, TheWalletStartsFromInitialCoinsUntilCoinsAreStored) {
    open("Menu");
    CoinManager::Instance->initialCoins = 100;
    CoinManager::Instance->Reset();
    EXPECT_EQ(CoinManager::Instance->Coins(), 100);
    EXPECT_FALSE(e.settings().hasKey(game::keys::Coins)) << "menu labels still read 0";
}

TEST_F(ShopTest, AddingStoresTheBalanceAndRaisesTheEvent) {
    open("Menu");
    std::vector<int> raised;
    int token = CoinManager::CoinsUpdated.subscribe([&](int c) { raised.push_back(c); });
    CoinManager::Instance->AddCoins(10);
    CoinManager::Instance->AddCoins(10);
    CoinManager::Instance->RemoveCoins(5);
    CoinManager::CoinsUpdated.unsubscribe(token);
    CoinManager::Instance->AddCoins(1);
    EXPECT_EQ(raised, (std::vector<int>{10, 20, 15}));
    EXPECT_EQ(coins(e), 16);
}

// Every writer of "COINS" keeps the balance within [0, INT_MAX]: additions stop at the limit,
// a removal past the balance leaves zero, and a negative stored balance counts as none.
TEST_F(ShopTest, TheBalanceStaysBetweenZeroAndTheIntLimit) {
    struct Case {
        const char* name;
        int stored;
        std::function<void()> change;
        int after;
    };
    bridgetest::ScopedFakeBridge java;
    const Case cases[] = {
        {"wallet add at the limit", 2147483600, [] { CoinManager::Instance->AddCoins(200); }, 2147483647},
        {"wallet add to the limit", 2147483447, [] { CoinManager::Instance->AddCoins(200); }, 2147483647},
        {"wallet remove past the balance", 100, [] { CoinManager::Instance->RemoveCoins(300); }, 0},
        {"wallet add to a negative store", -500, [] { CoinManager::Instance->AddCoins(10); }, 10},
        {"pack at the limit", 2147483647,
         [&] { e.find("Packs")->sendMessage(rs::MessageId("BuyProductID"), std::string("250")); },
         2147483647},
        {"video at the limit", 2147483647,
         [&] {
             send("Carousel", "addMoeny");
             java->calls.back().proxy->invoke("onResult", game::QN::SUCC);
             te.frames(1);
         },
         2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.settings().setInt(game::keys::Coins, c.stored);
        open("Shop");
        EXPECT_EQ(CoinManager::Instance->Coins(), std::max(0, c.stored));
        c.change();
        EXPECT_EQ(coins(e), c.after);
    }
}

TEST_F(ShopTest, CoinPacksGrantTheirAmountAfterAWatchedVideoAndReloadTheScreen) {
    struct Case {
        const char* method;
        int granted;
    };
    const Case cases[] = {{"Buy500", 50},   {"Buy1500", 100},        {"Buy2000", 150},
                          {"Buy5000", 250}, {"BuyNonConsumable", 0}, {"BuySubscription", 0}};
    bridgetest::ScopedFakeBridge java;
    open("Shop");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        e.settings().setInt(game::keys::Coins, 1000);
        java->calls.clear();
        send("Packs", c.method);
        ASSERT_EQ(java->calls.size(), 1u);
        ASSERT_EQ(java->calls[0].method, "showVideo");
        const int loads = e.scenes().loadCount();
        java->calls[0].proxy->invoke("onResult", game::QN::CLOSE);
        te.frames(1);
        EXPECT_EQ(coins(e), 1000) << "a video closed early grants nothing";
        EXPECT_EQ(e.scenes().loadCount(), loads);
        java->calls[0].proxy->invoke("onResult", game::QN::SUCC);
        te.frames(1);
        EXPECT_EQ(coins(e), 1000 + c.granted);
        EXPECT_EQ(e.scenes().loadCount(), loads + (c.granted ? 1 : 0));
        EXPECT_EQ(e.scenes().activeName(), "Shop");
        te.frames(1);
        EXPECT_EQ(text("UI/Coins"), "$" + std::to_string(1000 + c.granted));
    }
}

TEST_F(ShopTest, CoinPacksNeverGrantOffAndroidNorForUnknownIds) {
    open("Shop");
    const int loads = e.scenes().loadCount();
    send("Packs", "Buy5000");
    e.find("Packs")->sendMessage(rs::MessageId("BuyProductID"), std::string("300"));
    e.find("Packs")->sendMessage(rs::MessageId("BuyProductID"), std::string("nonconsumable"));
    te.frames(2);
    EXPECT_EQ(coins(e), 0);
    EXPECT_EQ(e.scenes().loadCount(), loads);
}

TEST_F(ShopTest, APackWatchedWhileTheScreenChangesStillPays) {
    bridgetest::ScopedFakeBridge java;
    open("Shop");
    send("Packs", "Buy2000");
    e.scenes().load("Menu");
    te.frames(1);
    ASSERT_EQ(e.scenes().activeName(), "Menu");
    java->calls.back().proxy->invoke("onResult", game::QN::SUCC);
    te.frames(1);
    EXPECT_EQ(coins(e), 150);
}

// Kills write "COINS" behind the wallet's back; packs and the video land in the same frame; then
// a purchase. Every coin earned must still be there at the end.
TEST_F(ShopTest, NoMixOfKillsPacksVideosAndPurchasesLosesCoins) {
    bridgetest::ScopedFakeBridge java;
    open("Shop");  // the wallet reads 0
    open("Game");
    for (int kill = 0; kill < 3; ++kill) send("Level", "AddMoney");
    EXPECT_EQ(coins(e), 30);
    // A video reward granted through the wallet now: it must add to the 30, not to its own 0.
    CoinManager::Instance->AddCoins(200);
    EXPECT_EQ(coins(e), 230);

    e.settings().setInt(game::keys::CurrentCharacter, 1);
    open("Shop");
    java->calls.clear();
    send("Packs", "Buy5000");
    send("Carousel", "addMoeny");
    ASSERT_EQ(java->calls.size(), 2u);
    java->calls[0].proxy->invoke("onResult", game::QN::SUCC);  // +250, then the scene reloads
    java->calls[1].proxy->invoke("onResult", game::QN::SUCC);  // +200 in the same frame
    te.frames(2);
    EXPECT_EQ(coins(e), 680);
    send("Carousel", "UnlockButton");  // "Cheap" costs 300
    EXPECT_EQ(coins(e), 380);
    EXPECT_EQ(e.settings().getInt("CHEAP (CLONE)"), 1);
}

}  // namespace
