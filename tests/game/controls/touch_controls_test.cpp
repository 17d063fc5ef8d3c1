// The look field's delta rules (two fingers included) and the fire button's latch, driven
// through the UI's pointers.
#include <gtest/gtest.h>

#include "game/controls/fixed_touch_field.h"
#include "game/controls/shoot_button.h"
#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace {

const char* kScene = R"({"entities": [
    {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "CameraLook", "components": [
            {"type": "RectTransform", "anchorMin": [0.33, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Image", "color": [0, 0, 0, 0]}, {"type": "FixedTouchField"}]},
        {"name": "Fire", "components": [
            {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
             "anchoredPosition": [-40, 40], "sizeDelta": [160, 160]},
            {"type": "Image"}, {"type": "ShootButton"}]}]}]})";

// The screen above on a fresh engine.
struct Screen {
    rstest::TestEngine te;
    rs::Engine& e = te.engine();
    game::FixedTouchField* field = nullptr;
    game::ShootButton* fire = nullptr;
    Screen() {
        te.loadScene(kScene);
        te.frames(1);
        field = e.find("Canvas/CameraLook")->getComponent<game::FixedTouchField>();
        fire = e.find("Canvas/Fire")->getComponent<game::ShootButton>();
    }
};

struct TouchControls : ::testing::Test, Screen {};

TEST_F(TouchControls, LookDeltaFollowsTheFingerByItsId) {
    te.frames(3);
    EXPECT_EQ(field->TouchDist, rs::Vec2(0, 0)) << "idle: no delta";
    e.input().touchDown(3, {800, 300});
    te.frames(1);
    EXPECT_TRUE(field->Pressed);
    EXPECT_EQ(field->PointerId, 3);
    e.input().touchMove(3, {830, 290});
    te.frames(1);
    EXPECT_EQ(field->TouchDist, rs::Vec2(30, -10));
    te.frames(1);
    EXPECT_EQ(field->TouchDist, rs::Vec2(0, 0)) << "a finger at rest gives no delta";
    e.input().touchUp(3, {830, 290});
    te.frames(2);
    EXPECT_FALSE(field->Pressed);
    EXPECT_EQ(field->TouchDist, rs::Vec2(0, 0));
}

TEST_F(TouchControls, TheMouseFollowsTheMouseAndAGoneFingerGivesNoDelta) {
    e.input().moveMouseTo({700, 400});
    e.input().pressKey(rs::Key::Mouse0);
    te.frames(1);
    EXPECT_EQ(field->PointerId, -1);
    e.input().moveMouseTo({690, 420});
    te.frames(1);
    EXPECT_EQ(field->TouchDist, rs::Vec2(-10, 20));
    // A followed finger that is no longer on the screen never falls back to the mouse.
    field->PointerId = 1;
    e.input().touchDown(5, {100, 100});  // one touch on screen (on the left, outside the field)
    e.input().moveMouseTo({695, 425});
    te.frames(1);
    EXPECT_EQ(field->TouchDist, rs::Vec2(0, 0));
}

// Two fingers, one on FIRE and one on the look field, put down, moved and lifted in every order
// a player uses. Each frame's look delta must be the look finger's own movement: lifting or
// landing the other finger never makes the view jump, and the look never follows the FIRE finger
// or the mouse.
TEST(TouchControlsTwoFingers, LookAndFireInAnyOrder) {
    enum Kind { Down, Move, Up };
    struct Ev {
        Kind kind;
        int finger;
        rs::Vec2 at;
    };
    struct Frame {
        std::vector<Ev> events;
        rs::Vec2 dist;
        bool looking, firing;
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    const rs::Vec2 F{1160, 120}, L{700, 400}, L2{900, 500};
    const rs::Vec2 none{0, 0};
    const Case cases[] = {
        {"fire first, fire lifted while dragging",
         {{{{Down, 0, F}}, none, false, true},
          {{{Down, 1, L}}, none, true, true},
          {{{Move, 1, L + rs::Vec2(10, 5)}}, {10, 5}, true, true},
          {{{Up, 0, F}, {Move, 1, L + rs::Vec2(14, 5)}}, {4, 0}, true, false},
          {{{Move, 1, L + rs::Vec2(20, 5)}}, {6, 0}, true, false},
          {{}, none, true, false},
          {{{Move, 1, L + rs::Vec2(20, -5)}}, {0, -10}, true, false},
          {{{Up, 1, L + rs::Vec2(20, -5)}}, none, false, false}}},
        {"look first, fire lifted while dragging",
         {{{{Down, 0, L}}, none, true, false},
          {{{Down, 1, F}}, none, true, true},
          {{{Move, 0, L + rs::Vec2(-8, 2)}}, {-8, 2}, true, true},
          {{{Up, 1, F}}, none, true, false},
          {{{Move, 0, L + rs::Vec2(-8, 12)}}, {0, 10}, true, false}}},
        {"look lifted while fire is held, then put down again",
         {{{{Down, 0, L}}, none, true, false},
          {{{Down, 1, F}}, none, true, true},
          {{{Move, 0, L + rs::Vec2(5, 0)}}, {5, 0}, true, true},
          {{{Up, 0, L + rs::Vec2(5, 0)}}, none, false, true},
          {{}, none, false, true},
          // The new look finger takes id 0 again and lands after FIRE in the list of touches.
          {{{Down, 0, L2}}, none, true, true},
          {{}, none, true, true},
          {{{Move, 1, F + rs::Vec2(3, 3)}}, none, true, true},
          {{{Move, 0, L2 + rs::Vec2(7, -4)}}, {7, -4}, true, true},
          {{{Up, 1, F + rs::Vec2(3, 3)}, {Move, 0, L2 + rs::Vec2(9, -4)}}, {2, 0}, true, false},
          {{{Move, 0, L2 + rs::Vec2(9, 6)}}, {0, 10}, true, false}}},
        {"fire first, look lifted and put down again while fire is held",
         {{{{Down, 0, F}}, none, false, true},
          {{{Down, 1, L}}, none, true, true},
          {{{Up, 1, L}}, none, false, true},
          {{{Down, 1, L2}}, none, true, true},
          {{{Move, 1, L2 + rs::Vec2(-6, 0)}}, {-6, 0}, true, true},
          {{{Up, 0, F}}, none, true, false},
          {{{Move, 1, L2 + rs::Vec2(-6, 6)}}, {0, 6}, true, false}}},
        {"a second finger on the look field takes over; the first lifting does not end the look",
         {{{{Down, 0, L}}, none, true, false},
          {{{Move, 0, L + rs::Vec2(4, 0)}}, {4, 0}, true, false},
          {{{Down, 1, L2}}, none, true, false},
          {{{Move, 0, L + rs::Vec2(40, 0)}, {Move, 1, L2 + rs::Vec2(0, 3)}}, {0, 3}, true, false},
          {{{Up, 0, L + rs::Vec2(40, 0)}}, none, true, false},
          {{{Move, 1, L2 + rs::Vec2(2, 3)}}, {2, 0}, true, false},
          {{{Up, 1, L2 + rs::Vec2(2, 3)}}, none, false, false}}},
    };
    for (const Case& c : cases) {
        Screen s;
        s.e.input().moveMouseTo({10, 10});  // far from every finger: following it would show
        int n = 0;
        for (const Frame& f : c.frames) {
            for (const Ev& ev : f.events) {
                if (ev.kind == Down) s.e.input().touchDown(ev.finger, ev.at);
                if (ev.kind == Move) s.e.input().touchMove(ev.finger, ev.at);
                if (ev.kind == Up) s.e.input().touchUp(ev.finger, ev.at);
            }
            s.te.frames(1);
            EXPECT_EQ(s.field->TouchDist, f.dist) << c.name << ", frame " << n;
            EXPECT_EQ(s.field->Pressed, f.looking) << c.name << ", frame " << n;
            EXPECT_EQ(s.fire->Pressed, f.firing) << c.name << ", frame " << n;
            ++n;
        }
    }
}

TEST_F(TouchControls, FireButtonHoldAndTapLatch) {
    const rs::Vec2 onButton{1280 - 120, 120};
    e.input().touchDown(0, onButton);
    te.frames(3);
    EXPECT_TRUE(fire->Pressed);
    EXPECT_FALSE(fire->Clicked) << "holding never clicks";
    e.input().touchUp(0, onButton);
    te.frames(1);
    EXPECT_FALSE(fire->Pressed);
    EXPECT_TRUE(fire->Clicked);
    EXPECT_TRUE(e.log().contains("CLICKED"));
    te.frames(5);
    EXPECT_TRUE(fire->Clicked) << "latched until a gun uses it";
    // Released off the button: no click.
    fire->Clicked = false;
    e.input().touchDown(0, onButton);
    te.frames(1);
    e.input().touchMove(0, {200, 600});
    e.input().touchUp(0, {200, 600});
    te.frames(1);
    EXPECT_FALSE(fire->Pressed);
    EXPECT_FALSE(fire->Clicked);
}

}  // namespace
