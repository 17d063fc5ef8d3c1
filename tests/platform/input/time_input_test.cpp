// Fixed steps, time scale, input axes and buttons, touches, random ranges, tweens.
#include <gtest/gtest.h>

#include "game/common/random_ranges.h"
#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace {

// Time, input, random numbers and tweens are checked by stepping frames of known length and
// comparing with values worked out by hand. The counter component records how many fixed steps ran
// and which deltaTime they saw. Input changes are fed in first and read after the next frame,
// which is when they take effect, so the frame calls between them are part of the tests. The
// random test and the bad-map test need no engine.
class FixedCounter : public rs::Component {
public:
    int steps = 0;
    float seenDt = 0;
    void fixedUpdate() override {
        ++steps;
        seenDt = engine().time().deltaTime();
    }
};
RS_COMPONENT(FixedCounter, "TestFixedCounter") {}

TEST(Time, FixedStepAccumulatesCapsAndPauses) {
    rstest::TestEngine te({.loadProject = false, .installModules = false});
    rs::Engine& e = te.engine();
    auto* c = e.createEntity("F").addComponent<FixedCounter>();
    te.frames(60);  // one second at 60 Hz gives 50 steps of 0.02
    EXPECT_EQ(c->steps, 50);
    EXPECT_FLOAT_EQ(c->seenDt, 0.02f) << "deltaTime inside a fixed step is the step";
    e.time().setTimeScale(0);
    te.frames(30);
    EXPECT_EQ(c->steps, 50);
    // 60 + 30 frames at 60 Hz are 1.5 s; unscaled time runs on while the scale is 0.
    EXPECT_NEAR(e.time().unscaledTime(), 1.5, 1e-4);
    e.time().setTimeScale(1);
    e.frame(5.0f);  // a stall: at most maximumDeltaTime of game time, at most the step cap
    // A third of a second would hold 16 steps of 0.02, so here the cap of 8 is what limits the
    // count.
    EXPECT_LE(c->steps, 50 + 8);
    // The 5 s stall adds just 1/3 s to the 1 s of game time already passed.
    EXPECT_NEAR(e.time().time(), 1.0 + 1.0 / 3.0, 1e-4);
}

TEST(Input, AxesButtonsKeysAndTouches) {
    rstest::TestEngine te;  // the project's input map
    rs::Engine& e = te.engine();
    rs::Input& in = e.input();
    in.pressKey(rs::Key::D);
    in.pressKey(rs::Key::Mouse0);
    e.frame(0.1f);
    EXPECT_EQ(in.getAxisRaw("Horizontal"), 1.0f);
    EXPECT_NEAR(in.getAxis("Horizontal"), 0.3f, 1e-5) << "smoothed at sensitivity 3 per second";
    EXPECT_TRUE(in.getButtonDown("Fire1"));
    EXPECT_TRUE(in.getButton("Fire1"));
    EXPECT_TRUE(in.getMouseButtonDown(0));
    e.frame(0.1f);
    EXPECT_FALSE(in.getButtonDown("Fire1")) << "pressed is true for one frame only";
    EXPECT_TRUE(in.getButton("Fire1"));
    in.releaseKey(rs::Key::Mouse0);
    in.releaseKey(rs::Key::D);
    // Two frames with D held brought the axis to 0.6. Snap drops it to 0 before moving by 3 * 0.1,
    // giving -0.3; without snap it would be 0.6 - 0.3 = 0.3.
    in.pressKey(rs::Key::A);  // snap: reversing jumps through zero
    e.frame(0.1f);
    EXPECT_TRUE(in.getButtonUp("Fire1"));
    EXPECT_NEAR(in.getAxis("Horizontal"), -0.3f, 1e-5);

    // Sets a known starting point and gives it a frame of its own, so the next move is a clean
    // (10, -10). The axes report a tenth of that, 1 and -1.
    in.moveMouseTo({100, 50});
    e.frame(0.1f);
    in.moveMouseTo({110, 40});
    e.frame(0.1f);
    EXPECT_EQ(in.mousePosition(), rs::Vec2(110, 40));
    EXPECT_NEAR(in.getAxis("Mouse X"), 1.0f, 1e-5);
    EXPECT_NEAR(in.getAxis("Mouse Y"), -1.0f, 1e-5);

    // 3 is the id that later moves and the release refer to; touch(0) is an index into the current
    // touches.
    in.touchDown(3, {10, 10});
    e.frame(0.1f);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0)->phase, rs::TouchPhase::Began);
    in.touchMove(3, {20, 15});
    e.frame(0.1f);
    EXPECT_EQ(in.touch(0)->phase, rs::TouchPhase::Moved);
    EXPECT_EQ(in.touch(0)->deltaPosition, rs::Vec2(10, 5));
    e.frame(0.1f);
    EXPECT_EQ(in.touch(0)->phase, rs::TouchPhase::Stationary);
    in.touchUp(3, {20, 15});
    e.frame(0.1f);
    // An ended touch stays readable for this one frame and is gone from the count in the next.
    EXPECT_EQ(in.touch(0)->phase, rs::TouchPhase::Ended);
    e.frame(0.1f);
    EXPECT_EQ(in.touchCount(), 0);

    // A has to be up first, or its key value would hide the stick's 0.1.
    in.releaseKey(rs::Key::A);
    in.setJoystickAxis(2, 0, 0.1f);
    e.frame(0.1f);
    EXPECT_EQ(in.getAxisRaw("Horizontal"), 0.0f) << "inside the dead zone";
    EXPECT_EQ(rs::keyFromName("joystick 2 button 3"), rs::joystickButton(2, 3));
}

TEST(Input, BadMapNamesTheEntry) {
    rs::Input in;
    EXPECT_THROW(
        {
            try {
                in.loadMap(
                    rs::DataDocument::parse(
                        R"({"axes": [{"name": "Fire1"}, {"name": "Jump", "positive": "spcae"}]})", "<map>")
                        .root());
            } catch (const rs::DataError& e) {
                // The text is checked here, then the exception is thrown on so that the outer
                // macro can check its type. The index is zero-based, and the first entry, with a
                // name alone, is accepted.
                EXPECT_STREQ(e.what(), "<map>: axes[1].positive: unknown key \"spcae\"");
                throw;
            }
        },
        rs::DataError);
}

TEST(Random, RangesFollowTheGameRules) {
    rs::Random r(42);
    // 2000 draws over six possible values make missing either end practically impossible, and the
    // fixed seed makes the run repeatable.
    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 2000; ++i) {
        int v = game::RandomRange(r, 3, 9);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 9) << "the upper end of a whole-number range is excluded";
        sawMin |= v == 3;
        sawMax |= v == 8;
        float f = game::RandomRange(r, -1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        ASSERT_LE(glm::length(r.insideUnitSphere()), 1.0f);
    }
    EXPECT_TRUE(sawMin && sawMax);
    // An empty range returns its lower end, although the upper end is otherwise excluded.
    EXPECT_EQ(game::RandomRange(r, 5, 5), 5);
    rs::Random a(7), b(7);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.nextU32(), b.nextU32());
    // Gradient noise vanishes at whole-number coordinates, which leaves the middle of the output
    // range.
    EXPECT_FLOAT_EQ(rs::perlinNoise(3, 4), 0.5f);
    EXPECT_NE(rs::perlinNoise(3.3f, 4.7f), rs::perlinNoise(3.4f, 4.7f));
}

TEST(Tween, RelativeMoveEasingAndTheConflictRule) {
    rstest::TestEngine te({.loadProject = false, .installModules = false});
    rs::Engine& e = te.engine();
    rs::Entity& heli = e.createEntity("Heli");
    heli.transform().setPosition({0, 11.5f, 0});
    heli.transform().rotate({0, 1, 0}, 45);
    rs::MoveBy down{
        .amount = {0, -2.5f, 0}, .easeType = "easeInOutExpo", .loopType = rs::LoopType::None, .delay = 0.1f};
    // The same request every frame for half a second: one descent.
    for (int i = 0; i < 30; ++i) {
        // An identical request neither stacks nor replaces the running move: 11.5 - 2.5 = 9 is
        // reached once.
        e.tweens().moveBy(heli, down);
        e.frame(1.0f / 60);
    }
    te.seconds(2);
    EXPECT_NEAR(heli.transform().position().y, 9.0f, 1e-4);
    EXPECT_NEAR(rs::ease("easeInOutExpo", 0.5f), 0.5f, 1e-6);
    // The first half of the curve is 0.5 * 2^(20t - 10); at t = 0.25 the exponent is -5, giving
    // 0.015625.
    EXPECT_NEAR(rs::ease("easeInOutExpo", 0.25f), 0.5f * std::pow(2.0f, -5.0f), 1e-6);
    // A different move replaces the running one.
    e.tweens().moveBy(heli, down);
    // Long enough to pass the 0.1 s delay and begin the descent, but not to finish it.
    te.seconds(0.5);
    rs::MoveBy up = down;
    up.amount = {0, 1, 0};
    up.delay = 0;
    e.tweens().moveBy(heli, up);
    te.seconds(2);
    // Replaced, the descent stopped part way and the climb ran in full; kept, y would be 7.5.
    float y = heli.transform().position().y;
    // The end height is 9 minus the part descended plus 1. Above 9 means less than 1 was covered
    // before the replacement; below 10 means the descent had really begun.
    EXPECT_GT(y, 9.0f);
    EXPECT_LT(y, 10.0f);
}

}  // namespace
