// The helicopter's turn and its one descent per pass through the heading window.
#include <gtest/gtest.h>

#include "game/common/settings_keys.h"
#include "game/level/floor_manager.h"
#include "game/level/helicopter.h"
#include "game/level/level_maker.h"
#include "platform/core/engine.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

namespace {

struct Flight {
    rstest::TestEngine te{{.installModules = false}};
    rs::Entity& heli = te->createEntity("Heli");
    game::Helicopter* h;
    Flight(float speed, float heading) {
        heli.transform().setPosition({0, 11.5f, 0});
        heli.transform().setEulerAngles({0, heading, 0});
        h = heli.addComponent<game::Helicopter>();
        h->speed = speed;
    }
    float y() { return heli.transform().position().y; }
};

TEST(Helicopter, OneDescentPerTurn) {
    Flight f(36, 0);  // one turn in 10 s; the window opens at 20 degrees, 0.56 s in
    f.te.seconds(0.65);
    EXPECT_FLOAT_EQ(f.y(), 11.5f) << "the drop starts 0.1 s after the request";
    f.te.seconds(0.6);
    EXPECT_LT(f.y(), 11.5f);
    EXPECT_GT(f.y(), 9.0f);
    f.te.seconds(1.0);
    EXPECT_NEAR(f.y(), 9.0f, 1e-4) << "one pass, one descent of 2.5";
    f.te.seconds(10);
    EXPECT_NEAR(f.y(), 6.5f, 1e-4) << "and 2.5 more on the next turn";
}

TEST(Helicopter, WindowRules) {
    struct Case {
        const char* name;
        float speed, heading, seconds, expectedDrop;
    };
    const Case cases[] = {
        {"heading already in the window descends from the first frame", 36, 25, 1.5f, 2.5f},
        {"standing still outside the window never descends", 0, 100, 5, 0},
        {"negative speed turns the other way through the same window", -36, 40, 3, 2.5f},
        // Slower than 10 degrees per second a pass lasts over a second: it drops twice.
        {"a slow pass drops again once the first descent ended", 5, 19.9f, 3.5f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flight f(c.speed, c.heading);
        f.te.seconds(c.seconds);
        EXPECT_NEAR(11.5f - f.y(), c.expectedDrop, 1e-3);
    }
}

TEST(Helicopter, CirclesOnAtTheLowestFloorOnceItGetsThere) {
    // A level whose figures are never all shot: the first tower (3 floors) and the tallest (8),
    // at the "Game" scene's turning speed, for ten minutes at 20 frames a second.
    for (int floors : {3, 8}) {
        SCOPED_TRACE(std::to_string(floors) + " floors");
        const float top = -2.5f + 2.5f * static_cast<float>(floors - 1);
        Flight f(12, 0);
        f.heli.transform().setPosition({0, top + 1.5f, 0});
        for (int i = 0; i < floors; ++i)
            f.te->createEntity("Floor" + std::to_string(i))
                .addComponent<game::FloorManager>()
                ->transform()
                .setPosition({0, -2.5f + 2.5f * static_cast<float>(i), 0});
        // The first drop comes 1.7 s in, then one a turn (30 s): n - 1 drops reach the lowest floor.
        f.te.seconds(30.0 * (floors - 2) + 3.0, 1.0f / 20);
        EXPECT_NEAR(f.y(), -1.0f, 1e-3) << "down to the lowest floor, as high over it as over the top";
        f.te.seconds(600, 1.0f / 20);
        EXPECT_NEAR(f.y(), -1.0f, 1e-3) << "and no lower";
        EXPECT_NEAR(f.h->lowestHeight(), -1.0f, 1e-4);
    }
}

TEST(Helicopter, TheGameSceneBoundsTheDescentByTheLayoutsLowestFloor) {
    for (int level : {0, 9}) {  // the first tower and the tallest
        SCOPED_TRACE(level);
        rstest::TestEngine te;
        te->settings().setInt(game::keys::Level, level);
        std::string error;
        ASSERT_TRUE(te->scenes().loadNow("Game", &error)) << error;
        te.frames(1);
        auto* h = te->find("Helicopter")->getComponent<game::Helicopter>();
        EXPECT_FLOAT_EQ(h->lowestHeight(), -1.0f) << "the lowest floor stands at -2.5";
    }
}

TEST(LevelMaker, ChainsRandomSegmentsThenTheEnd) {
    rstest::TempContent content;
    // A segment's second child is where the next one attaches.
    content.templ(
        "seg",
        R"({"name": "Seg", "children": [{"name": "Floor"}, {"name": "Next", "position": [0, 0, 10]}]})");
    content.templ("end", R"({"name": "End"})");
    for (uint64_t seed : {1, 2, 3, 4, 5, 6}) {
        rstest::TestEngine te({.contentDir = content.dir(), .seed = seed});
        te.loadScene(R"({"entities": [{"name": "Start", "position": [0, 0, 5]},
            {"name": "Maker", "components": [{"type": "LevelMaker", "Tracks": ["template:seg"],
             "StartLine": "Start", "EndTrack": "template:end"}]}]})");
        te.frames(1);
        auto segments = te->roots().size() - 3;  // Start, Maker and End
        ASSERT_NE(te->find("End (Clone)"), nullptr);
        EXPECT_GE(segments, 3u);
        EXPECT_LE(segments, 8u);
        EXPECT_FLOAT_EQ(te->find("End (Clone)")->transform().position().z,
                        5.0f + 10.0f * static_cast<float>(segments));
    }
}

}  // namespace
