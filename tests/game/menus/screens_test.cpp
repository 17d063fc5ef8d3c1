// The menu, result and shop screens: labels, navigation, ad placement and the share sheet.
#include <gtest/gtest.h>

#include "game/common/settings_keys.h"
#include "game/nativebridge/fake_java_bridge.h"
#include "game/nativebridge/main_thread_results.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

namespace {

rstest::TempContent makeContent() {
    rstest::TempContent c({"Menu", "Game", "GameWin", "GameOver", "Shop"});
    c.scene("Menu", R"({"entities": [
        {"name": "Menu", "components": [{"type": "MenuManager", "CurrentLevelText": "Level", "Totalcoins": "Coins",
          "moreGameTxt": "More", "serviceEmail": "Email", "Subject": "Rotor Siege", "Body": "Come and play"}]},
        {"name": "Level", "components": [{"type": "Text"}]},
        {"name": "Coins", "components": [{"type": "Text"}]},
        {"name": "Email", "components": [{"type": "Text", "text": "placeholder"}]},
        {"name": "More"}]})");
    for (const char* result : {"GameWin", "GameOver"})
        c.scene(result, R"({"entities": [
            {"name": "Screen", "components": [{"type": "UIManager", "CurrentLevelText": "Level", "Totalcoins": "Coins"}]},
            {"name": "Level", "components": [{"type": "Text"}]},
            {"name": "Coins", "components": [{"type": "Text"}]}]})");
    c.scene("Shop", R"({"entities": [{"name": "Frame", "components": [{"type": "ShopManager"}]}]})");
    return c;
}

class ScreensTest : public ::testing::Test {
protected:
    rstest::TempContent content = makeContent();
    // Members are built in declaration order: the content folder must exist before the engine is
    // pointed at it, and it is destroyed only after the engine. The reference e comes last because
    // it refers into te.
    rstest::TestEngine te{{.contentDir = content.dir()}};
    rs::Engine& e = te.engine();
    // These results are held statically, outside the fixture, so they are cleared to keep one
    // test's leftovers from reaching the next.
    void TearDown() override { game::MainThreadResults::clear(); }

    // A failed ASSERT returns from this helper only, not from the calling test. The frame after
    // the load gives the screen's components time to fill their labels.
    void open(const char* scene) {
        std::string error;
        ASSERT_TRUE(e.scenes().loadNow(scene, &error)) << error;
        te.frames(1);
    }
    // The path must name an entity that is present and has a Text; neither lookup is checked for
    // null.
    std::string text(const char* path) { return e.find(path)->getComponent<rs::Text>()->text; }
};

TEST_F(ScreensTest, LabelsCountLevelsFromOne) {
    open("Menu");
    EXPECT_EQ(text("Level"), "关卡: 1");
    EXPECT_EQ(text("Coins"), "$0");
    // Off Android: no more-games entry and an empty e-mail label.
    EXPECT_EQ(e.find("More"), nullptr);
    // The scene gives this label the text "placeholder", so an empty string shows that the menu
    // overwrote it.
    EXPECT_EQ(text("Email"), "");

    // After a win the stored level has already moved on, so the win screen shows the stored 1
    // unchanged while the menu adds one and shows 2.
    e.settings().setInt(game::keys::Level, 1);  // level index 0 was won
    e.settings().setInt(game::keys::Coins, 30);
    open("GameWin");
    EXPECT_EQ(text("Level"), "关卡: 1");
    EXPECT_EQ(text("Coins"), "$30");
    open("Menu");
    EXPECT_EQ(text("Level"), "关卡: 2");

    // A loss leaves the stored index where it was, so this screen adds one as the menu does: 2
    // shows as 3.
    e.settings().setInt(game::keys::Level, 2);  // level index 2 was lost
    open("GameOver");
    EXPECT_EQ(text("Level"), "关卡: 3");
}

// The labels at the ends of the stored ranges: the largest level still counts up from one
// without wrapping, and a negative balance (a hand-edited file) shows as none.
TEST_F(ScreensTest, LabelsAtTheEndsOfTheStoredRanges) {
    struct Case {
        const char* scene;
        int level, coins;
        const char* levelLabel;
        const char* coinLabel;
    };
    // 2147483647 is the largest 32-bit int, so adding one for the label needs a wider type to give
    // 2147483648. The win screen adds nothing and shows the stored number itself.
    const Case cases[] = {
        {"Menu", 2147483647, 2147483647, "关卡: 2147483648", "$2147483647"},
        {"GameOver", 2147483647, -50, "关卡: 2147483648", "$0"},
        {"GameWin", 2147483647, 0, "关卡: 2147483647", "$0"},
        {"Menu", 2147483646, 5, "关卡: 2147483647", "$5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.level));
        e.settings().setInt(game::keys::Level, c.level);
        e.settings().setInt(game::keys::Coins, c.coins);
        open(c.scene);
        EXPECT_EQ(text("Level"), c.levelLabel);
        EXPECT_EQ(text("Coins"), c.coinLabel);
    }
}

TEST_F(ScreensTest, ButtonsFollowTheSceneFlow) {
    struct Case {
        const char* scene;
        const char* entity;
        const char* method;
        const char* loads;
    };
    const Case cases[] = {
        {"Menu", "Menu", "LoadLevel", "Game"},    {"Menu", "Menu", "Restart", "Game"},
        {"Menu", "Menu", "Shop", "Shop"},         {"Menu", "Menu", "Home", "Menu"},
        {"GameWin", "Screen", "Restart", "Game"}, {"GameOver", "Screen", "LoadMenu", "Menu"},
        {"GameOver", "Screen", "Shop", "Shop"},   {"Shop", "Frame", "LoadMenu", "Menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + "." + c.method);
        open(c.scene);
        e.find(c.entity)->sendMessage(rs::MessageId(c.method), {}, rs::SendOptions::RequireReceiver);
        // The scene change is carried out during the frame, so the active name is read only after
        // it.
        te.frames(1);
        EXPECT_EQ(e.scenes().activeName(), c.loads);
    }
    EXPECT_EQ(e.log().count(rs::LogLevel::Error), 0u);
}

TEST_F(ScreensTest, ShareSheetOpensAtTheEndOfTheFrame) {
    open("Menu");
    e.find("Menu")->sendMessage(rs::MessageId("ShareClick"));
    EXPECT_EQ(e.share().shareCount(), 0);
    te.frames(1);
    EXPECT_EQ(e.share().shareCount(), 1);
    // Subject and text come from the Subject and Body fields of the Menu scene's MenuManager.
    EXPECT_EQ(e.share().lastSubject(), "Rotor Siege");
    EXPECT_EQ(e.share().lastText(), "Come and play");
}

TEST_F(ScreensTest, OnAndroidResultScreensShowAnInterstitialThenABanner) {
    // The fake bridge and its answers must be in place before the menu opens, since the menu asks
    // for them while it starts up.
    bridgetest::ScopedFakeBridge java;
    java->intAnswer = 2;  // OPPO
    java->stringAnswer = "help@example.com";
    open("Menu");
    EXPECT_NE(e.find("More"), nullptr) << "the more-games entry shows on one channel only";
    EXPECT_EQ(text("Email"), "help@example.com");

    java->calls.clear();
    open("GameOver");
    ASSERT_FALSE(java->calls.empty());
    EXPECT_EQ(java->calls.back().method, "showInter");
    // Copied out of the call record because the clear below removes the entry that holds it.
    auto proxy = java->calls.back().proxy;
    ASSERT_TRUE(proxy);
    java->calls.clear();
    proxy->invoke("onResult", 2);  // SHOW: nothing
    proxy->invoke("onResult", 3);  // CLOSE: the banner follows at the next frame
    // The callback only queues its result; the banner call is made when the next frame handles the
    // queue.
    EXPECT_TRUE(java->calls.empty());
    te.frames(1);
    ASSERT_EQ(java->calls.size(), 1u);
    EXPECT_EQ(java->calls[0].method, "showBanner");

    java->calls.clear();
    open("Menu");
    std::vector<std::string> methods;
    for (auto& c : java->calls) methods.push_back(c.method);
    // Leaving the result screen withdraws both ads before the menu shows its banner.
    ASSERT_GE(methods.size(), 3u);
    EXPECT_EQ(methods[0], "hideInter");
    EXPECT_EQ(methods[1], "hideBanner");
    EXPECT_EQ(methods[2], "showBanner");
}

}  // namespace
