// The level manager: level start, the start delay, lives, coins, and how a level is decided.
#include <gtest/gtest.h>

#include "game/common/settings_keys.h"
#include "game/level/game_manager.h"
#include "platform/core/engine.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

namespace {

using game::GameManager;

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
    rstest::TempContent content = makeContent();
    rstest::TestEngine te{{.contentDir = content.dir()}};
    rs::Engine& e = te.engine();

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
    for (const Case& c : {Case{2, "Tower (Clone)", "关卡 3"}, Case{3, "Tower6 (Clone)", "关卡 4"},
                          Case{11, "Tower6 (Clone)", "关卡 12"}}) {
        SCOPED_TRACE(c.stored);
        startLevel(c.stored);
        EXPECT_NE(e.find(c.layout), nullptr);
        EXPECT_EQ(text("HUD/Level"), c.label);
        te.seconds(3);
        EXPECT_TRUE(e.scenes().activeName() == "GameWin" || GameManager::instance->started)
            << "the level starts counting";
    }
}

TEST_F(GameManagerTest, NothingIsDecidedBeforeTheStartDelayThenAnEmptyLevelIsWon) {
    startLevel(0);
    te.seconds(2.4);
    EXPECT_EQ(e.scenes().activeName(), "Game");
    EXPECT_EQ(e.settings().getInt(game::keys::Level), 0);
    te.seconds(0.2);
    EXPECT_EQ(e.scenes().activeName(), "GameWin");
    EXPECT_EQ(e.settings().getInt(game::keys::Level), 1);
}

TEST_F(GameManagerTest, LivesAndTheLoss) {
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
    EXPECT_EQ(veil->color.a, 0.0f);
    EXPECT_FALSE(overlay->getBool("Die"));
    for (int i = 0; i < 8; ++i) gm.Score();  // 2 -> 1 sets "Die"
    EXPECT_TRUE(overlay->getBool("Die"));
    te.seconds(1);
    EXPECT_TRUE(overlay->isInState("Dead"));
    EXPECT_GT(veil->color.a, 0.0f);
}

TEST_F(GameManagerTest, TwoHitsInOneFrameFromOneLifeStillLose) {
    GameManager& gm = startLevel(1);
    te.seconds(3);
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
    EXPECT_EQ(e.settings().getInt(game::keys::Coins), 15);
    EXPECT_EQ(text("HUD/Coins"), "$10");
    gm.AddMoney();
    EXPECT_EQ(text("HUD/Coins"), "$20");
    gm.GameOver();
    te.frames(1);
    EXPECT_EQ(e.scenes().activeName(), "GameOver");
    EXPECT_EQ(e.settings().getInt(game::keys::Coins), 25);
}

TEST_F(GameManagerTest, WinAndLossInTheSameFrame) {
    // The win is handled first (the stored level advances), then the loss asks for its scene;
    // the later request of a frame is the one loaded.
    GameManager& gm = startLevel(1);
    te.seconds(3);
    e.find("Tower6 (Clone)/F0/Enemies/Soldier")->setTag("Untagged");
    gm.life = 0;
    te.frames(1);
    EXPECT_EQ(e.settings().getInt(game::keys::Level), 2);
    EXPECT_EQ(e.scenes().activeName(), "GameOver");
}

TEST_F(GameManagerTest, ASecondManagerRemovesItselfAndInstanceFollowsTheScene) {
    GameManager& gm = startLevel(0);
    rs::Entity& extra = e.createEntity("Extra");
    extra.addComponent<GameManager>();
    te.frames(1);
    EXPECT_EQ(GameManager::instance.get(), &gm);
    EXPECT_EQ(e.find("Extra"), nullptr);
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
        rstest::TestEngine te{{.contentDir = content.dir()}};
        play(te);
        ASSERT_TRUE(GameManager::instance);
    }
    EXPECT_FALSE(GameManager::instance) << "the static handle reads null once its engine ended";
    rstest::TestEngine next{{.contentDir = content.dir()}};
    EXPECT_FALSE(GameManager::instance) << "a new engine does not revive it";
    play(next);
    ASSERT_TRUE(GameManager::instance);
    EXPECT_EQ(&GameManager::instance->engine(), &next.engine());
}

}  // namespace
