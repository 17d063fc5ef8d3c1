// Muzzle light, curve light, laser beam and weapon list.
#include <gtest/gtest.h>

#include "game/kitweapons/kv_light_animator.h"
#include "game/kitweapons/kv_light_curve_animator.h"
#include "game/kitweapons/kv_weapon_laser_beam.h"
#include "kit_fixture.h"
#include "platform/core/log.h"
#include "platform/scene/scene.h"

namespace {

using kitrig::Json;
using kitrig::node;

struct Accessories : ::testing::Test {
    kitrig::Rig rig;
    // Loads a scene holding just this entity and runs one frame before handing it out, so its
    // components have had an update when the test first touches them. The entity needs a name,
    // since it is found again by it.
    rs::Entity& spawn(const Json& entity) {
        rig.te.loadScene(Json{{"entities", Json::array({entity})}}.dump());
        rig.frames(1);
        return *rig.e.find(entity["name"].get<std::string>());
    }
};

TEST_F(Accessories, MuzzleFlashFadesLinearlyAndRestartsAndNeverGoesBelowItsEnd) {
    rs::Entity& e = spawn(
        node("Light", Json::array({{{"type", "Light"}, {"intensity", 0}}, {{"type", "KvLightAnimator"}}})));
    auto& anim = *e.getComponent<game::KvLightAnimator>();
    auto& light = *e.getComponent<rs::Light>();
    anim.AnimateLight(true);
    EXPECT_FLOAT_EQ(anim.Factor, 2);
    EXPECT_FLOAT_EQ(light.intensity, 0) << "the light changes from the next frame on";
    // The factor falls by 1 per second, so half a second after the flash 2 has become 1.5. The
    // tolerance of 0.02 absorbs frame rounding.
    rig.te.seconds(0.5);
    EXPECT_NEAR(light.intensity, 1.5f, 0.02f);
    anim.AnimateLight(true);  // a second flash 0.5 s later restarts at 2
    // Without the restart the light would have been dark 1.5 s after the second call. Still
    // glowing at 1.9 s proves the count began again at 2.
    rig.te.seconds(1.9);
    EXPECT_TRUE(anim.Animate);
    EXPECT_GT(light.intensity, 0);
    rig.te.seconds(0.2);
    EXPECT_FALSE(anim.Animate) << "dark 2 s after the second flash";
    EXPECT_EQ(light.intensity, 0) << "clamped at the end value, not a step below it";
    EXPECT_EQ(anim.Factor, 0);
}

TEST_F(Accessories, CurveLightWithoutALightWarnsOnceAndRemovesItself) {
    rs::Entity& e = spawn(node("Lamp", Json::array({{{"type", "KvLightCurveAnimator"}}})));
    // Runs more than one frame so that a warning repeated every frame would show up in the count
    // below.
    rig.frames(3);
    EXPECT_EQ(e.getComponent<game::KvLightCurveAnimator>(), nullptr);
    int warnings = 0;
    // Compares the whole line. The entity's name is appended directly to the text, which is why
    // "Lamp" and "Destroying" run together.
    for (const auto& line : rig.e.log().lines())
        if (line.text ==
            "Light curve animator script can\u00b4t find light component on gameobject : "
            "LampDestroying Component...")
            ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST_F(Accessories, CurveLightScalesIntensityAndOnlyWithAffectRangeTheRange) {
    // The curve is flat at 0.5, so the result doesn't depend on the random start: intensity 4
    // becomes 2, and range 10 becomes 5 only when affectRange is set.
    for (bool affectRange : {false, true}) {
        rs::Entity& e = spawn(node("Lamp", Json::array({{{"type", "Light"}, {"intensity", 4}, {"range", 10}},
                                                        {{"type", "KvLightCurveAnimator"},
                                                         {"LightFactor", Json::array({{0, 0.5}, {100, 0.5}})},
                                                         {"affectRange", affectRange}}})));
        rig.frames(2);
        auto& light = *e.getComponent<rs::Light>();
        EXPECT_FLOAT_EQ(light.intensity, 2);
        EXPECT_FLOAT_EQ(light.range, affectRange ? 5 : 10);
        auto& curve = *e.getComponent<game::KvLightCurveAnimator>();
        EXPECT_GE(curve.randomStart, 0);
        EXPECT_LE(curve.randomStart, 0.9f);
    }
}

TEST_F(Accessories, BeamShowsForItsLifeFadingAlongItsCurveThenHidesWithFullColours) {
    // The renderer starts disabled, so the beam itself has to switch it on. The curve falls from 1
    // to 0 over the beam's life, whatever that life is in seconds.
    rs::Entity& e = spawn(node("Beam", Json::array({{{"type", "LineRenderer"}, {"enabled", false}},
                                                    {{"type", "KvWeaponLaserBeam"},
                                                     {"actualIntensityCurve", Json::array({{0, 1}, {1, 0}})},
                                                     {"startColor", {1, 0.5, 0, 1}},
                                                     {"endColor", {0, 0, 1, 0.5}}}})));
    auto& beam = *e.getComponent<game::KvWeaponLaserBeam>();
    auto& line = *e.getComponent<rs::LineRenderer>();
    beam.InitializeLine(2, nullptr);
    EXPECT_FLOAT_EQ(line.startWidth, 1);
    EXPECT_FLOAT_EQ(line.endWidth, 1);
    beam.Activate(0.5f);
    beam.SetPositions({0, 0, 0}, {0, 0, 20});
    EXPECT_TRUE(line.enabled());
    // The texture tiling follows the beam's length, here 20 units from start to end.
    EXPECT_FLOAT_EQ(line.drawnMaterial().getFloat("_Tile"), 20);
    // Half of the 0.5 s life puts the curve at 0.5: red falls from 1 to 0.5 and the end colour's
    // alpha from 0.5 to 0.25.
    rig.te.seconds(0.25);
    EXPECT_NEAR(beam.curveTime, 0.5f, 0.04f);
    EXPECT_NEAR(line.startColor.r, 0.5f, 0.05f);
    EXPECT_NEAR(line.endColor.a, 0.25f, 0.03f) << "alpha fades too";
    // 0.49 s in all, just short of the 0.5 s life: the curve is down to about 0.02 but the line
    // must not be hidden yet.
    rig.te.seconds(0.24);
    EXPECT_TRUE(line.enabled()) << "still showing just before its life is over";
    EXPECT_NEAR(line.startColor.r, 0, 0.05f);
    EXPECT_NEAR(line.startColor.a, 0, 0.05f) << "fades to transparent black";
    rig.frames(3);
    EXPECT_FALSE(line.enabled());
    EXPECT_FALSE(beam.isActive);
    // The fade works on the line's colours, so the configured ones must be put back when it ends;
    // otherwise the next beam would start out black.
    EXPECT_EQ(line.startColor, (rs::Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(line.endColor, (rs::Color{0, 0, 1, 0.5f}));
    // Activated again, it starts over.
    beam.Activate(0.5f);
    EXPECT_TRUE(line.enabled());
    EXPECT_EQ(beam.curveTime, 0);
}

}  // namespace
