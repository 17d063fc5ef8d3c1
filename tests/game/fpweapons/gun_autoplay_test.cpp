// The autoplay bot in a level: it picks the nearest target it can see, turns to it and fires
// the gun through the HUD's fire button, using nothing but fingers on the screen.
#include <gtest/gtest.h>

#include "game/common/settings_keys.h"
#include "game/level/autoplay_bot.h"
#include "gun_fixture.h"
#include "platform/input/input_tape.h"
#include "platform/scene/dump.h"

namespace {

TEST(AutoplayBot, PicksTheNearestVisibleTarget) {
    gunrig::Rig rig;
    rs::Json scene = rs::Json::parse(gunrig::scene("AutomaticGunScriptTAMO", {{"fireRate", 5}}));
    scene["entities"][0]["tag"] = "MainCamera";
    // Nearest, but behind a wall; then a visible one to the right.
    scene["entities"].push_back({{"name", "Hidden"},
                                 {"tag", "Target"},
                                 {"position", {0, 0, 6}},
                                 {"components", rs::Json::array({{{"type", "BoxCollider"}}})}});
    scene["entities"].push_back(
        {{"name", "Wall"},
         {"position", {0, 0, 3}},
         {"components", rs::Json::array({{{"type", "BoxCollider"}, {"size", {4, 4, 0.2}}}})}});
    scene["entities"].push_back({{"name", "Seen"},
                                 {"tag", "Target"},
                                 {"position", {8, 0, 8}},
                                 {"components", rs::Json::array({{{"type", "BoxCollider"}}})}});
    rig.te.loadScene(scene.dump());
    rs::Entity& bot = rig.e.createEntity("Bot");
    auto* b = bot.addComponent<game::AutoplayBot>();
    rig.te.frames(2);
    rs::Vec3 aim{0};
    EXPECT_EQ(b->nearestVisibleTarget({0, 0, 0}, aim), rig.e.find("Seen"));
}

// The state of a run without the bot's own entity.
rs::Json stateWithoutBot(rs::Engine& e) {
    rs::Json state = rs::dumpState(e);
    rs::Json& entities = state["entities"];
    for (size_t i = entities.size(); i-- > 0;)
        if (entities[i]["path"].get<std::string>().rfind("Bot", 0) == 0) entities.erase(i);
    return state;
}

// The shipped level with the first character: the bot kills within 20 s, and it did it through
// the input layer alone. Its recorded input, replayed with the bot switched off, gives the very
// same game.
TEST(AutoplayBot, PlaysTheShippedLevelThroughTheInputAlone) {
    const std::string tapePath = rstest::tempDir("autoplay-tape") + "/run.tape";
    rs::Json recorded;
    {
        rstest::TestEngine te;
        auto tape = rs::InputTape::startRecording(tapePath, {}, nullptr);
        ASSERT_TRUE(tape);
        te->setInputTape(tape.get());
        std::string error;
        ASSERT_TRUE(te->scenes().loadNow("Game", &error)) << error;
        te->createEntity("Bot").addComponent<game::AutoplayBot>();
        te.seconds(20);
        EXPECT_GE(te->settings().getInt(game::keys::Coins), 10) << "a kill";
        recorded = stateWithoutBot(te.engine());
    }
    rstest::TestEngine te;
    std::string error;
    auto tape = rs::InputTape::openReplay(tapePath, &error);
    ASSERT_TRUE(tape) << error;
    te->setInputTape(tape.get());
    ASSERT_TRUE(te->scenes().loadNow("Game", &error)) << error;
    te->createEntity("Bot").addComponent<game::AutoplayBot>()->setEnabled(false);
    te.seconds(20);
    EXPECT_TRUE(stateWithoutBot(te.engine()) == recorded)
        << "the bot changed the game behind the input's back";
}

}  // namespace
