// The look field's delta rules and the fire button's latch, driven through the UI's pointers.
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

struct TouchControls : ::testing::Test {
    rstest::TestEngine te;
    rs::Engine& e = te.engine();
    game::FixedTouchField* field = nullptr;
    game::ShootButton* fire = nullptr;
    void SetUp() override {
        te.loadScene(kScene);
        te.frames(1);
        field = e.find("Canvas/CameraLook")->getComponent<game::FixedTouchField>();
        fire = e.find("Canvas/Fire")->getComponent<game::ShootButton>();
    }
};

TEST_F(TouchControls, LookDeltaFollowsTheFingerByItsIndex) {
    te.frames(3);
    EXPECT_EQ(field->TouchDist, rs::Vec2(0, 0)) << "idle: no delta";
    e.input().touchDown(0, {800, 300});
    te.frames(1);
    EXPECT_TRUE(field->Pressed);
    EXPECT_EQ(field->PointerId, 0);
    e.input().touchMove(0, {830, 290});
    te.frames(1);
    EXPECT_EQ(field->TouchDist, rs::Vec2(30, -10));
    te.frames(1);
    EXPECT_EQ(field->TouchDist, rs::Vec2(0, 0)) << "a finger at rest gives no delta";
    e.input().touchUp(0, {830, 290});
    te.frames(2);
    EXPECT_FALSE(field->Pressed);
    EXPECT_EQ(field->TouchDist, rs::Vec2(0, 0));
}

TEST_F(TouchControls, MouseAndOutOfRangeIdsFollowTheMouse) {
    e.input().moveMouseTo({700, 400});
    e.input().pressKey(rs::Key::Mouse0);
    te.frames(1);
    EXPECT_EQ(field->PointerId, -1);
    e.input().moveMouseTo({690, 420});
    te.frames(1);
    EXPECT_EQ(field->TouchDist, rs::Vec2(-10, 20));
    // An id beyond the touch count also reads the mouse.
    field->PointerId = 1;
    e.input().touchDown(5, {100, 100});  // one touch on screen (on the left, outside the field)
    e.input().moveMouseTo({695, 425});
    te.frames(1);
    EXPECT_EQ(field->TouchDist, rs::Vec2(5, 5));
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
