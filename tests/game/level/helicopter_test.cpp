// The helicopter's turn and its one descent per pass through the heading window.
#include <gtest/gtest.h>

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
