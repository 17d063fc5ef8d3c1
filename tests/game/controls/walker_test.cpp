// The keyboard walker's speeds, fall report, jump guard and slides, and the smoothed mouse look.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "game/controls/fps_walker_enhanced.h"
#include "game/controls/smooth_mouse_look.h"
#include "platform/core/data.h"
#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace {

// The project's input map plus the walker's "Run" and the look's "Look" buttons.
void addWalkerButtons(rs::Engine& e) {
    std::ifstream in(std::string(ROTORSIEGE_CONTENT_DIR) + "/input.json");
    std::stringstream text;
    text << in.rdbuf();
    rs::DataDocument project = rs::DataDocument::parse(text.str(), "input.json");
    rs::DataWriter map;
    // The project's own axes are copied first and the two buttons go into the same list, so the
    // engine gets one complete map with the project's bindings kept.
    map.beginObject().key("axes").beginList();
    for (rs::DataReader axis : project.root()["axes"].elements()) map.value(axis);
    map.beginObject().member("name", "Run").member("positive", "left shift").endObject();
    map.beginObject().member("name", "Look").member("positive", "mouse 1").endObject();
    e.input().loadMap(map.endList().endObject().document("<input map>").root());
}

// One engine serves a whole test, and load() may run several times on it. The walker pointer is
// null until the first load() and is looked up again by each one, so a copy taken earlier must not
// be used after a reload.
struct Walker : ::testing::Test {
    rstest::TestEngine te;
    game::FPSWalkerEnhanced* walker = nullptr;
    // `fields`: more members of the walker's component ("\"walkSpeed\": 2").
    void load(const std::string& extraEntities = "", const rs::Vec3& start = {0, 1.1f, 0},
              const std::string& fields = "") {
        addWalkerButtons(te.engine());
        std::string scene = R"({"entities": [
            {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},
            {"name": "Body", "position": [)" +
                            std::to_string(start.x) + ", " + std::to_string(start.y) + ", " +
                            std::to_string(start.z) +
                            R"(], "components": [{"type": "CharacterController"},
                {"type": "FPSWalkerEnhanced")" +
                            (fields.empty() ? "" : ", " + fields) + "}]}";
        // The entity list is still open here: extra entities join as siblings of the body, and the
        // brackets that close the list and the document come after them.
        if (!extraEntities.empty()) scene += ", " + extraEntities;
        te.loadScene(scene + "]}");
        te.frames(1);
        walker = te->find("Body")->getComponent<game::FPSWalkerEnhanced>();
    }
    rs::Vec3 pos() { return te->find("Body")->transform().position(); }
    // Gives the distance from the first log line that matches as a whole, or -1 when there is
    // none, so a negative result means no fall was reported.
    float loggedFall() {
        std::regex fell("Ouch! Fell ([0-9.]+) units!");
        for (const auto& l : te->log().lines()) {
            std::smatch m;
            if (std::regex_match(l.text, m, fell)) return std::stof(m[1]);
        }
        return -1;
    }
};

TEST_F(Walker, WalksAndRunsAtItsSpeedsWithDiagonalsLimited) {
    // Ground speed over two seconds of steady input, per axis.
    auto speedWith = [&](std::vector<rs::Key> keys) {
        load();
        te.seconds(0.5);
        for (rs::Key k : keys) te->input().pressKey(k);
        te.seconds(1.0);  // the axes ramp up
        const rs::Vec3 a = pos();
        const double t0 = te->time().time();
        te.seconds(2.0);
        // Divided by the time the engine really counted, since a run of whole frames need not add
        // up to exactly 2 seconds.
        const rs::Vec3 v = (pos() - a) / static_cast<float>(te->time().time() - t0);
        EXPECT_NEAR(pos().y, 1.0f, 0.1f) << "kept on the ground";
        // The next run uses the same engine, so a key left down would add to its movement.
        for (rs::Key k : keys) te->input().releaseKey(k);
        te.frames(1);
        return v;
    };
    const rs::Vec3 walk = speedWith({rs::Key::W});
    const rs::Vec3 diagonal = speedWith({rs::Key::W, rs::Key::D});
    const rs::Vec3 run = speedWith({rs::Key::W, rs::Key::LeftShift});
    EXPECT_NEAR(walk.z, 6.0f, 0.3f);
    EXPECT_NEAR(run.z, 11.0f, 0.55f);
    // 0.7071 is 1 / sqrt(2): at a walk of 6 each axis gets about 4.24, and the two together come
    // back to a speed of 6.
    EXPECT_NEAR(diagonal.x / walk.z, 0.7071f, 0.01f) << "each axis of a diagonal is 0.7071 of the walk";
    EXPECT_NEAR(diagonal.z / walk.z, 0.7071f, 0.01f);
}

TEST_F(Walker, OnlyFallsLongerThanTheThresholdAreReported) {
    for (float drop : {10.5f, 9.0f}) {
        // loggedFall() takes the first match, so a report left by the 10.5 drop would be read
        // again in the 9.0 pass.
        te->log().clear();
        // The body stands at about y = 1.0, so the drop is added to that: 10.5 starts at 11.5 and
        // falls 10.5 units.
        load("", {0, 1.0f + drop, 0});
        te.seconds(3);
        EXPECT_TRUE(walker->grounded);
        if (drop > 10)
            EXPECT_NEAR(loggedFall(), drop, 0.1f);
        else
            EXPECT_LT(loggedFall(), 0) << "a 9-unit fall is below the threshold";
    }
}

TEST_F(Walker, HoldingJumpJumpsOnceUntilReleasedOnTheGround) {
    load();
    te.seconds(0.5);
    te->input().pressKey(rs::Key::Space);
    float highest = 0;
    int takeOffs = 0;
    bool wasGrounded = true;
    for (int i = 0; i < 240; ++i) {
        te.frames(1);
        highest = std::max(highest, pos().y);
        // A take-off is counted on the frame where grounded turns from true to false, so a long
        // time in the air still counts once.
        if (wasGrounded && !walker->grounded) ++takeOffs;
        wasGrounded = walker->grounded;
    }
    EXPECT_EQ(takeOffs, 1) << "held: one jump";
    EXPECT_GT(highest, 2.0f);
    te->input().releaseKey(rs::Key::Space);
    te.seconds(0.1);
    te->input().pressKey(rs::Key::Space);
    te.seconds(0.2);
    EXPECT_FALSE(walker->grounded) << "released on the ground, then a new jump";
}

TEST_F(Walker, SlidesDownASlopeSteeperThanItsLimitAndIgnoresInput) {
    // A 50-degree ramp that falls towards -z; the controller's slope limit is 45.
    load(R"({"name": "Ramp", "position": [0, 0, 0], "rotation": [-50, 0, 0],
             "components": [{"type": "BoxCollider", "size": [20, 0.5, 40]}]})",
         {0, 9.5f, 6.0f}, R"("slideWhenOverSlopeLimit": true)");
    // At z = 6 the ramp's top is near y = 6 * tan(50) + 0.25 / cos(50), about 7.5. The body starts
    // at 9.5, so it needs this time to land and begin to slide.
    te.seconds(0.6);
    te->input().pressKey(rs::Key::W);  // pushing uphill changes nothing
    const rs::Vec3 a = pos();
    te.seconds(0.25);
    const rs::Vec3 d = pos() - a;
    EXPECT_FALSE(walker->playerControl);
    EXPECT_NEAR(glm::length(d) / 0.25f, 12.0f, 2.0f) << "about slideSpeed";
    EXPECT_LT(d.z, 0) << "downhill";
}

TEST(SmoothMouseLook, AveragesTurnsOnlyWhileLookIsHeldAndHoldsThePitchLimit) {
    rstest::TestEngine te;
    addWalkerButtons(te.engine());
    te.loadScene(R"({"entities": [{"name": "Body", "children": [
        {"name": "Head", "components": [{"type": "SmoothMouseLook"}]}]}]})");
    te.frames(1);
    auto* look = te->find("Body/Head")->getComponent<game::SmoothMouseLook>();
    te->input().moveMouseBy({50, 0});
    te.frames(1);
    EXPECT_EQ(look->rotationX, 0) << "no turn without Look";
    te->input().pressKey(rs::Key::Mouse1);
    // Thirty frames are more than the 19 readings kept, so the oldest have dropped out by the time
    // the list and the average are checked.
    for (int i = 0; i < 30; ++i) {
        te->input().moveMouseBy({10, 100});
        te.frames(1);
    }
    EXPECT_EQ(look->rotArrayX.size(), 19u) << "the last 19 readings";
    EXPECT_FLOAT_EQ(look->rotAverageY, 60) << "held at the pitch limit";
    const rs::Quat yaw = te->find("Body")->transform().localRotation();
    EXPECT_GT(rs::math::angleBetween(yaw, rs::math::kIdentity), 1.0f) << "the parent yaws";
    te->input().releaseKey(rs::Key::Mouse1);
    const float x = look->rotationX;
    te->input().moveMouseBy({10, 0});
    te.frames(5);
    EXPECT_EQ(look->rotationX, x) << "frozen";
    EXPECT_EQ(te->find("Body")->transform().localRotation(), yaw);
    te->input().pressKey(rs::Key::Mouse1);
    // Starting again from zero would give a much smaller angle than the thirty earlier moves built
    // up, so a value above x shows that the stored angle was kept.
    te->input().moveMouseBy({10, 0});
    te.frames(1);
    EXPECT_GT(look->rotationX, x) << "continues from the stored angles";
}

TEST(SmoothMouseLook, ClampAngleFoldsWholeTurnsBeforeClamping) {
    // 400 loses one turn and gives 40, and -400 gains one and gives -40; clamping first would give
    // 360 and -360. 75 holds no whole turn and is cut to 60.
    EXPECT_FLOAT_EQ(game::SmoothMouseLook::ClampAngle(400, -360, 360), 40);
    EXPECT_FLOAT_EQ(game::SmoothMouseLook::ClampAngle(-400, -360, 360), -40);
    EXPECT_FLOAT_EQ(game::SmoothMouseLook::ClampAngle(75, -60, 60), 60);
}

}  // namespace
