// The autoplay bot in a level: it picks the nearest target it can see, turns to it and fires
// the gun through the HUD's fire button, using nothing but fingers on the screen.
#include <gtest/gtest.h>

#include "game/common/settings_keys.h"
#include "game/level/autoplay_bot.h"
#include "gun_fixture.h"
#include "platform/core/data.h"
#include "platform/input/input_tape.h"
#include "platform/scene/dump.h"

namespace {

TEST(AutoplayBot, PicksTheNearestVisibleTarget) {
    gunrig::Rig rig;
    // Nearest, but behind a wall; then a visible one to the right.
    gunrig::Extras extras{"MainCamera",
                          {R"({"name": "Hidden", "tag": "Target", "position": [0, 0, 6],
                               "components": [{"type": "BoxCollider"}]})",
                           R"({"name": "Wall", "position": [0, 0, 3],
                               "components": [{"type": "BoxCollider", "size": [4, 4, 0.2]}]})",
                           R"({"name": "Seen", "tag": "Target", "position": [8, 0, 8],
                               "components": [{"type": "BoxCollider"}]})"}};
    rig.te.loadScene(gunrig::scene("AutomaticGunScriptTAMO", R"({"fireRate": 5})", 1, extras));
    rs::Entity& bot = rig.e.createEntity("Bot");
    auto* b = bot.addComponent<game::AutoplayBot>();
    rig.te.frames(2);
    rs::Vec3 aim{0};
    EXPECT_EQ(b->nearestVisibleTarget({0, 0, 0}, aim), rig.e.find("Seen"));
}

// The state of a run without the bot's own entity.
std::string stateWithoutBot(rs::Engine& e) {
    rs::DataDocument dump = rs::DataDocument::parse(rs::dumpState(e), "<dump>");
    rs::DataWriter w;
    w.beginObject();
    dump.root().forEachMember([&](const std::string& key, const rs::DataReader& v) {
        w.key(key);
        if (key != "entities") {
            w.value(v);
            return;
        }
        w.beginList();
        for (rs::DataReader entity : v.elements())
            if (entity["path"].asString().rfind("Bot", 0) != 0) w.value(entity);
        w.endList();
    });
    return w.endObject().text();
}

// The shipped level with the first character: the bot kills within 20 s, and it did it through
// the input layer alone. Its recorded input, replayed with the bot switched off, gives the very
// same game.
TEST(AutoplayBot, PlaysTheShippedLevelThroughTheInputAlone) {
    const std::string tapePath = rstest::tempDir("autoplay-tape") + "/run.tape";
    std::string recorded;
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
