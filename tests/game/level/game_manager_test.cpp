// The level manager: level start, the start delay, lives, coins, and how a level is decided.
#include <gtest/gtest.h>

#include "game/common/settings_keys.h"
#include "game/level/game_manager.h"
#include "game/nativebridge/fake_java_bridge.h"
#include "platform/core/data.h"
#include "platform/core/engine.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

namespace {

using game::GameManager;

// A made-up "Game" scene with two tower layouts stands in for the real levels: an empty tower,
// which is won as soon as the start delay is over, and one with a soldier, which stays open until
// a test decides it. The fixture stores level and player, loads the scene and hands out the
// manager through GameManager::instance. Tests then call the manager or set its fields and run a
// frame, since wins, losses and scene changes take effect in the frame step. Results are read from
// the HUD texts, the settings and the active scene's name.
rstest::TempContent makeContent() {
    rstest::TempContent c({"Menu", "Game", "GameWin", "GameOver", "Shop"});
    // An empty tower of two floors, and one of six floors with a soldier on the first.
    c.templ("layout_empty", R"({"name": "Tower", "children": [{"name": "F0"}, {"name": "F1"}]})");
    c.templ("layout6", R"({"name": "Tower6", "position": [0, 0, 0], "children": [
        {"name": "F0", "children": [{"name": "Enemies", "children": [{"name": "Soldier", "tag": "Enemy"}]}]},
        {"name": "F1"}, {"name": "F2"}, {"name": "F3"}, {"name": "F4"}, {"name": "F5"}]})");
    c.scene("Game", R"({"entities": [
        {"name": "Manager", "components": [{"type": "GameManager", "Health": "HUD/Lives", "level": "HUD/Level",
          "CoinText": "HUD/Coins", "Helicopter": "Heli", "DamageVFX": "HUD/Overlay", "players": ["Players/P0", "Players/P1"],
          "Level": ["template:layout_empty", "template:layout6"]}]},
        {"name": "HUD", "children": [
            {"name": "Lives", "components": [{"type": "Text"}]},
            {"name": "Level", "components": [{"type": "Text"}]},
            {"name": "Coins", "components": [{"type": "Text"}]},
            {"name": "Overlay", "components": [{"type": "Image", "color": [1, 0, 0, 0]},
                {"type": "Animator", "controller": "damage_overlay"},
                {"type": "DamageOverlay", "animator": "HUD/Overlay", "image": "HUD/Overlay"}]}]},
        {"name": "Heli", "position": [0, 99, 0]},
        {"name": "Players", "children": [
            {"name": "P0", "tag": "Player", "active": false}, {"name": "P1", "tag": "Player", "active": false}]}]})");
    return c;
}

class GameManagerTest : public ::testing::Test {
protected:
    // Declared before the engine, which takes its directory at construction; the other order would
    // read an object not yet built.
    rstest::TempContent content = makeContent();
    rstest::TestEngine te{{.contentDir = content.dir()}};
    rs::Engine& e = te.engine();

    // The settings are written first because the manager picks layout, label and character from
    // them at level start. The returned reference belongs to the loaded scene and is dead after
    // the next load.
    GameManager& startLevel(int storedLevel, int storedPlayer = 0) {
        e.settings().setInt(game::keys::Level, storedLevel);
        e.settings().setInt(game::keys::Player, storedPlayer);
        std::string error;
        EXPECT_TRUE(e.scenes().loadNow("Game", &error)) << error;
        te.frames(1);
        return *GameManager::instance;
    }
    std::string text(const char* path) { return e.find(path)->getComponent<rs::Text>()->text; }
};

TEST_F(GameManagerTest, FreshInstallStartsTheFirstLevel) {
    GameManager& gm = startLevel(0);
    EXPECT_EQ(text("HUD/Level"), "关卡 1");
    EXPECT_EQ(text("HUD/Lives"), "10");
    EXPECT_EQ(text("HUD/Coins"), "+$0");
    EXPECT_TRUE(e.find("Players/P0")->activeInHierarchy());
    // The lookup skips inactive entities, so null here means switched off and not removed.
    EXPECT_EQ(e.find("Players/P1"), nullptr) << "only the chosen character is active";
    EXPECT_NE(e.find("Tower (Clone)"), nullptr);
    EXPECT_FLOAT_EQ(e.find("Heli")->transform().position().y, 1.5f);
    EXPECT_EQ(gm.life, 10);
}

TEST_F(GameManagerTest, HelicopterHeightFollowsTheLayout) {
    startLevel(1, 1);
    EXPECT_FLOAT_EQ(e.find("Heli")->transform().position().y, 11.5f);
    EXPECT_TRUE(e.find("Players/P1")->activeInHierarchy());
    EXPECT_FLOAT_EQ(GameManager::helicopterHeight(2), 1.5f);
}

TEST_F(GameManagerTest, StoredLevelPastTheLastLayoutReplaysTheLayoutsInOrder) {
    struct Case {
        int stored;
        const char* layout;
        const char* label;
    };
    // With two layouts the index wraps, 2 to 0, 3 to 1 and 11 to 1, while the label keeps counting
    // from the stored number plus one.
    for (const Case& c : {Case{2, "Tower (Clone)", "关卡 3"}, Case{3, "Tower6 (Clone)", "关卡 4"},
                          Case{11, "Tower6 (Clone)", "关卡 12"}}) {
        SCOPED_TRACE(c.stored);
        startLevel(c.stored);
        EXPECT_NE(e.find(c.layout), nullptr);
        EXPECT_EQ(text("HUD/Level"), c.label);
        te.seconds(3);
        // The order matters: an empty tower is already won by now and its manager gone, so
        // instance may only be followed when the first test fails.
        EXPECT_TRUE(e.scenes().activeName() == "GameWin" || GameManager::instance->started)
            << "the level starts counting";
    }
}

TEST_F(GameManagerTest, NothingIsDecidedBeforeTheStartDelayThenAnEmptyLevelIsWon) {
    startLevel(0);
    // Together with the frame from startLevel this is about 2.42 s; the following 0.2 s passes the
    // end of the delay.
    te.seconds(2.4);
    EXPECT_EQ(e.scenes().activeName(), "Game");
    EXPECT_EQ(e.settings().getInt(game::keys::Level), 0);
    te.seconds(0.2);
    EXPECT_EQ(e.scenes().activeName(), "GameWin");
    EXPECT_EQ(e.settings().getInt(game::keys::Level), 1);
}

TEST_F(GameManagerTest, LivesAndTheLoss) {
    // Stored level 1 has the soldier, so the level cannot be won while the lives are counted down.
    GameManager& gm = startLevel(1);
    te.seconds(3);
    for (int i = 0; i < 9; ++i) gm.Score();
    EXPECT_EQ(gm.life, 1);
    EXPECT_EQ(text("HUD/Lives"), "1");
    te.frames(1);
    EXPECT_EQ(e.scenes().activeName(), "Game");
    gm.Score();
    te.frames(1);
    EXPECT_EQ(e.scenes().activeName(), "GameOver");
    // Compare the win, which stores the next level; after a loss the player gets the same level
    // again.
    EXPECT_EQ(e.settings().getInt(game::keys::Level), 1) << "a loss stores nothing";
}

TEST_F(GameManagerTest, TheOverlayFlashesOnHitsAndStaysRedAtTheLastLife) {
    GameManager& gm = startLevel(1);
    te.seconds(3);
    rs::Animator* overlay = e.find("HUD/Overlay")->getComponent<rs::Animator>();
    rs::Image* veil = e.find("HUD/Overlay")->getComponent<rs::Image>();
    gm.Score();
    te.frames(2);
    EXPECT_TRUE(overlay->isInState("Flash"));
    EXPECT_GT(veil->color.a, 0.0f);
    te.seconds(1);
    EXPECT_TRUE(overlay->isInState("Clear"));
    // The veil must be fully clear again, or every hit would leave some red over the view.
    EXPECT_EQ(veil->color.a, 0.0f);
    EXPECT_FALSE(overlay->getBool("Die"));
    // One life went with the first hit, so eight more take 9 down to 1.
    for (int i = 0; i < 8; ++i) gm.Score();  // 2 -> 1 sets "Die"
    EXPECT_TRUE(overlay->getBool("Die"));
    te.seconds(1);
    EXPECT_TRUE(overlay->isInState("Dead"));
    EXPECT_GT(veil->color.a, 0.0f);
}

TEST_F(GameManagerTest, TwoHitsInOneFrameFromOneLifeStillLose) {
    GameManager& gm = startLevel(1);
    te.seconds(3);
    // Set directly to reach the last life without nine hits and their overlay changes.
    gm.life = 1;
    gm.Score();
    gm.Score();  // -1: a test for exactly zero would miss it
    te.frames(1);
    EXPECT_EQ(e.scenes().activeName(), "GameOver");
}

TEST_F(GameManagerTest, KillCoinsAreStoredAtOnceAndSurviveALoss) {
    e.settings().setInt(game::keys::Coins, 5);
    GameManager& gm = startLevel(1);
    gm.AddMoney();
    // The stored purse goes from 5 to 15, while the HUD shows only what this level earned, $10.
    EXPECT_EQ(e.settings().getInt(game::keys::Coins), 15);
    EXPECT_EQ(text("HUD/Coins"), "$10");
    gm.AddMoney();
    EXPECT_EQ(text("HUD/Coins"), "$20");
    // Ends the level directly, whatever lives are left; the coins were stored at each kill, so 5 +
    // 10 + 10 remain.
    gm.GameOver();
    te.frames(1);
    EXPECT_EQ(e.scenes().activeName(), "GameOver");
    EXPECT_EQ(e.settings().getInt(game::keys::Coins), 25);
}

// The stored level and the coins at the top of the int range: labels count on without wrapping,
// and a win or a kill stops at the limit instead of turning negative.
TEST_F(GameManagerTest, StoredNumbersAtTheLimitNeitherOverflowNorWrap) {
    struct Case {
        int level, coins;
        const char* label;
        int levelAfterWin, coinsAfterKill;
    };
    // In the second row one more level and ten more coins land exactly on 2147483647. In the third
    // both are already there: the stored values stay put, but the label needs 2147483648, which
    // does not fit an int.
    const Case cases[] = {
        {0, 0, "关卡 1", 1, 10},
        {2147483646, 2147483637, "关卡 2147483647", 2147483647, 2147483647},
        {2147483647, 2147483647, "关卡 2147483648", 2147483647, 2147483647},
        {4, -50, "关卡 5", 5, 10},  // a negative balance from a hand-edited file counts as none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // All rows share one engine and its settings, so the coins left by the row before must be
        // overwritten, and before the level starts.
        e.settings().setInt(game::keys::Coins, c.coins);
        GameManager& gm = startLevel(c.level);
        EXPECT_EQ(text("HUD/Level"), c.label);
        EXPECT_EQ(GameManager::levelLabel(c.level), c.label);
        gm.AddMoney();
        EXPECT_EQ(e.settings().getInt(game::keys::Coins), c.coinsAfterKill);
        // Called directly, so neither the start delay nor a living soldier holds up the win.
        gm.GameWin();
        te.frames(1);
        EXPECT_EQ(e.settings().getInt(game::keys::Level), c.levelAfterWin);
    }
}

TEST_F(GameManagerTest, WinAndLossInTheSameFrame) {
    // The win is handled first (the stored level advances), then the loss asks for its scene;
    // the later request of a frame is the one loaded.
    GameManager& gm = startLevel(1);
    te.seconds(3);
    // Enemies are counted by tag, so changing the tag empties the level without a kill or its
    // coins.
    e.find("Tower6 (Clone)/F0/Enemies/Soldier")->setTag("Untagged");
    // Set before the next frame, so that one frame finds both the win and the loss.
    gm.life = 0;
    te.frames(1);
    EXPECT_EQ(e.settings().getInt(game::keys::Level), 2);
    EXPECT_EQ(e.scenes().activeName(), "GameOver");
}

// Two managers in one "Game" scene: the second removes itself before it does anything, so there
// is one tower, one banner request and no banner hidden under the running level.
TEST_F(GameManagerTest, ASecondManagerInTheSceneStopsAtOnce) {
    // The scene's manager entity once more, as "Manager2".
    rs::DataDocument scene = rs::DataDocument::readFile(content.dir() + "/scenes/Game.json");
    rs::DataWriter w;
    w.beginObject().key("entities").beginList();
    // The original entities go first and the copy last, so "Manager" comes ahead of "Manager2" in
    // the scene.
    for (rs::DataReader entity : scene.root()["entities"].elements()) w.value(entity);
    w.beginObject();
    // Entity 0 is the manager in makeContent; putting another entity first there would copy the
    // wrong one. The name is swapped while copying, so the key is written only once.
    scene.root()["entities"][0].forEachMember([&](const std::string& key, const rs::DataReader& v) {
        if (key == "name")
            w.member("name", "Manager2");
        else
            w.key(key).value(v);
    });
    w.endObject().endList().endObject();
    // Replaces the scene file before startLevel loads it, so the engine that already exists picks
    // up the two managers.
    content.scene("Game", w.text());
    // Must be in place before the level starts, or the banner request would not be recorded.
    bridgetest::ScopedFakeBridge java;
    GameManager& gm = startLevel(1);
    EXPECT_EQ(&gm, e.find("Manager")->getComponent<GameManager>());
    EXPECT_EQ(e.find("Manager2"), nullptr);
    int towers = 0;
    // Walks all entities because a lookup by name returns one match and would hide a second tower.
    e.forEachEntity([&](rs::Entity& x) { towers += x.name() == "Tower6 (Clone)"; });
    EXPECT_EQ(towers, 1);
    int shown = 0, hidden = 0;
    for (const auto& call : java->calls) {
        shown += call.method == "showBanner";
        hidden += call.method == "hideBanner";
    }
    EXPECT_EQ(shown, 1);
    // The second manager's removal must not take down the banner that the first one asked for.
    EXPECT_EQ(hidden, 0);
    te.seconds(3);
    EXPECT_EQ(e.countActiveWithTag("Enemy"), 1) << "the soldiers are not doubled";
    EXPECT_EQ(e.scenes().activeName(), "Game");
}

TEST_F(GameManagerTest, ASecondManagerRemovesItselfAndInstanceFollowsTheScene) {
    GameManager& gm = startLevel(0);
    rs::Entity& extra = e.createEntity("Extra");
    // Here the second manager arrives while the level runs, not with the scene; the frame after
    // lets it go.
    extra.addComponent<GameManager>();
    te.frames(1);
    EXPECT_EQ(GameManager::instance.get(), &gm);
    EXPECT_EQ(e.find("Extra"), nullptr);
    // Unlike loadNow, this only asks for the scene; the switch happens in the next frame.
    e.scenes().load("Menu");
    te.frames(1);
    EXPECT_FALSE(GameManager::instance) << "a destroyed manager counts as absent";
}

TEST(GameManagerLifetime, AnEndedEngineLeavesNoInstanceAndTheNextLevelTakesItsOwn) {
    rstest::TempContent content = makeContent();
    auto play = [&](rstest::TestEngine& te) {
        std::string error;
        EXPECT_TRUE(te->scenes().loadNow("Game", &error)) << error;
        te.frames(1);
    };
    {
        // The inner scope destroys this engine while the test goes on, leaving the static handle
        // to outlive it.
        rstest::TestEngine te{{.contentDir = content.dir()}};
        play(te);
        ASSERT_TRUE(GameManager::instance);
    }
    EXPECT_FALSE(GameManager::instance) << "the static handle reads null once its engine ended";
    rstest::TestEngine next{{.contentDir = content.dir()}};
    // Checked before any level is played, so a null here cannot come from a new manager's start.
    EXPECT_FALSE(GameManager::instance) << "a new engine does not revive it";
    play(next);
    ASSERT_TRUE(GameManager::instance);
    // Compares engines and not manager addresses, since a new manager could be given the memory of
    // the old one.
    EXPECT_EQ(&GameManager::instance->engine(), &next.engine());
}

}  // namespace
