// The F3 debug overlay's contents: frame time, entity count and the selected entity's fields.
#include <gtest/gtest.h>

#include "platform/backend/sdl/debug_overlay.h"
#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace {

// Feeds the overlay a frame time and a selection, then searches the text lines it produces for the
// running engine. The lines are joined into one string so that a check does not depend on which
// line holds a value, and a failure prints the whole text.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

TEST(DebugOverlay, ShowsFrameTimeCountsAndTheSelectedEntitysFields) {
    rstest::TestEngine t;
    t.loadScene(R"({"entities": [
        {"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 42}]},
        {"name": "Sun", "components": [{"type": "Light", "intensity": 0.5}]}]})");
    t.frames(1);
    rs::sdl::DebugOverlay overlay;
    // The time goes in as seconds and is shown in milliseconds: 0.02 becomes 20.00 ms.
    overlay.frameTime(0.02f);
    std::string first = joined(overlay.lines(t.engine()));
    EXPECT_NE(first.find("20.00 ms"), std::string::npos) << first;
    EXPECT_NE(first.find("entities 2"), std::string::npos) << first;
    EXPECT_NE(first.find("[1/2] Cam"), std::string::npos) << first;
    EXPECT_NE(first.find("fieldOfView = 42"), std::string::npos) << first;
    // The argument is a step, not an index: the same call moves from entity 1 to 2 and then from 2
    // back to 1.
    overlay.select(1);
    std::string second = joined(overlay.lines(t.engine()));
    EXPECT_NE(second.find("[2/2] Sun"), std::string::npos) << second;
    EXPECT_NE(second.find("intensity = 0.5"), std::string::npos) << second;
    overlay.select(1);  // wraps around
    EXPECT_NE(joined(overlay.lines(t.engine())).find("[1/2] Cam"), std::string::npos);

    rs::ScreenDrawList list;
    overlay.draw(t.engine(), list);
    EXPECT_GT(list.items.size(), 4u);
}

}  // namespace
