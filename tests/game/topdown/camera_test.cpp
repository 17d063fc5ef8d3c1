// The top-down camera rig: following with a lag, easing the height, the two shakes and which one
// wins, shakes that must not start, and the blood layer switch.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "game/topdown/kv_top_down_camera.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/rendering/rendering.h"
#include "support/test_engine.h"

namespace {

using game::KvTopDownCamera;
using Json = nlohmann::json;

Json rig(const std::string& name, bool follow, rs::Vec3 at = rs::Vec3(0)) {
    Json cam = {{"type", "KvTopDownCamera"}, {"CameraOffset", name + "/Offset"}, {"FollowSpeed", 2},
                {"TargetHeight", 10},        {"targetHeightOffset", 0},          {"ActualHeight", 4},
                {"HeightSpeed", 1}};
    if (follow) cam["TargetToFollow"] = "Target";
    return {{"name", name},
            {"position", {at.x, at.y, at.z}},
            {"components", Json::array({cam})},
            {"children",
             Json::array(
                 {{{"name", "Offset"},
                   {"children", Json::array({{{"name", "Camera"},
                                              {"components", Json::array({{{"type", "Camera"}}})}}})}}})}};
}

struct Rigs {
    rstest::TestEngine te;
    rs::Engine& e = te.engine();
    explicit Rigs(bool follow = true) {
        Json entities = Json::array(
            {{{"name", "Target"}, {"position", {10, 0, 0}}}, rig("RigA", follow), rig("RigB", follow)});
        te.loadScene(Json{{"entities", entities}}.dump());
        te.frames(1, 0);
    }
    KvTopDownCamera& cam(const char* name = "RigA") { return *e.find(name)->getComponent<KvTopDownCamera>(); }
};

TEST(TopDownCamera, FollowsItsTargetWithALagAndEasesTheHeightAtEveryFrameRate) {
    // One frame of dt moves the rig by FollowSpeed * dt of the way and the height by HeightSpeed
    // * dt of the way (each share at most all of it).
    struct Row {
        float dt;
        float x, height;
    } rows[] = {{1.0f / 60, 10 * 2.0f / 60, 4 + 6 * 1.0f / 60},
                {1.0f / 20, 10 * 2.0f / 20, 4 + 6 * 1.0f / 20},
                {1.0f / 144, 10 * 2.0f / 144, 4 + 6 * 1.0f / 144},
                {0.25f, 10 * 0.5f, 4 + 6 * 0.25f}};
    for (const Row& r : rows) {
        Rigs s;
        KvTopDownCamera& c = s.cam();
        s.te.frames(1, r.dt);
        EXPECT_NEAR(c.transform().position().x, r.x, 1e-4f) << r.dt;
        EXPECT_NEAR(c.ActualHeight, r.height, 1e-4f) << r.dt;
        EXPECT_NEAR(c.CameraOffset->transform().localPosition().z, r.height, 1e-4f) << r.dt;
    }
    Rigs s;
    s.te.seconds(5);
    EXPECT_NEAR(s.cam().transform().position().x, 10, 1e-3f);
    EXPECT_NEAR(s.cam().ActualHeight, 10, 0.1f);
}

TEST(TopDownCamera, ABlastShakeWinsAndTheGunfireShakeWaitsForItThenRunsItsWholeTime) {
    Rigs s;
    KvTopDownCamera& c = s.cam();
    c.ExplosionShake(5, 0.2f);
    c.Shake(3, 0.1f);
    s.te.frames(6, 0.02f);  // 0.12 s of the blast's 0.2
    EXPECT_TRUE(c.isExpShaking);
    EXPECT_TRUE(c.isShaking);
    EXPECT_FLOAT_EQ(c.actualShakeTimer, 0.1f);
    s.te.frames(6, 0.02f);  // the blast runs out and stops
    EXPECT_FALSE(c.isExpShaking);
    EXPECT_FLOAT_EQ(c.actualExpShakeTimer, 0.2f);
    // The shot's shake: its whole 0.1 s counted down, still running at 0, stopped once below.
    s.te.frames(4, 0.02f);
    EXPECT_NE(c.shakeOffset(), rs::Vec3(0));
    s.te.frames(1, 0.02f);
    EXPECT_TRUE(c.isShaking);
    EXPECT_NEAR(c.actualShakeTimer, 0, 1e-6f);
    s.te.frames(1, 0.02f);
    EXPECT_TRUE(c.isShaking);
    s.te.frames(1, 0.02f);
    EXPECT_FALSE(c.isShaking);
    EXPECT_EQ(c.shakeOffset(), rs::Vec3(0));
}

TEST(TopDownCamera, AShakeJittersInPlaceWithoutATargetAndNoShakeStartsWithoutTime) {
    Rigs s(false);
    KvTopDownCamera& c = s.cam();
    const rs::Vec3 home = c.transform().position();
    c.ExplosionShake(5, 0.5f);
    float moved = 0;
    for (int i = 0; i < 40; ++i) {
        s.te.frames(1, 0.02f);
        moved = std::max(moved, glm::length(c.transform().position() - home));
        // The offset is drawn fresh every frame, never summed up.
        EXPECT_LE(glm::length(c.shakeOffset()), 5 * std::sqrt(3.0f) * 3 * 0.02f + 1e-4f);
    }
    EXPECT_GT(moved, 0);
    EXPECT_FALSE(c.isExpShaking);
    EXPECT_LT(glm::length(c.transform().position() - home), 1e-5f) << "back where it was";
    // Shakes of no time (a division by zero in their strength) never start.
    for (float d : {0.0f, -1.0f, std::nanf("")}) {
        c.Shake(3, d);
        c.ExplosionShake(3, d);
        EXPECT_FALSE(c.isShaking) << d;
        EXPECT_FALSE(c.isExpShaking) << d;
    }
    EXPECT_EQ(c.CalculateRandomShake(2, false) * 0.0f, rs::Vec3(0));
}

TEST(TopDownCamera, KeyBHidesTheBloodLayerOnEveryRigAndShowsItAgain) {
    Rigs s;
    const int blood = s.e.layerFromName("Blood");
    ASSERT_GE(blood, 0);
    auto shows = [&](const char* rigName) { return s.cam(rigName).rigCamera()->cullingMask.contains(blood); };
    EXPECT_TRUE(shows("RigA") && shows("RigB"));
    s.e.input().pressKey(rs::Key::B);
    s.te.frames(1);
    EXPECT_FALSE(shows("RigA"));
    EXPECT_FALSE(shows("RigB"));
    EXPECT_FALSE(s.cam().bloodShown());
    s.e.input().releaseKey(rs::Key::B);
    s.te.frames(1);
    s.e.input().pressKey(rs::Key::B);
    s.te.frames(1);
    EXPECT_TRUE(shows("RigA") && shows("RigB"));
    // Other layers are left alone.
    EXPECT_TRUE(s.cam().rigCamera()->cullingMask.contains(0));
}

}  // namespace
