// Explosive barrels and gas tanks: fuses, chains from prop to prop, what each burst sets off, the
// ground ray for the effect, and the venting tank's rising hiss.
#include <gtest/gtest.h>

#include "game/fpweapons/explosive_barrel_script.h"
#include "game/fpweapons/gas_tank_script.h"
#include "game/fpweapons/target_script.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

namespace {

// Barrels and gas tanks are set off by raising explode or isHit by hand, and the time each takes
// to vanish shows which fuse ran. barrel() and tank() write the JSON for one prop, scene() joins
// such pieces and loads them, and goneAt() steps until a name can no longer be found. "Boom" and
// "Wreck" copies show what a burst left behind. Props are looked up by name, so names must differ
// within a scene.
std::string barrel(const std::string& name, rs::Vec3 p) {
    return R"({"name": ")" + name + R"(", "tag": "ExplosiveBarrel", "position": [)" + std::to_string(p.x) +
           "," + std::to_string(p.y) + "," + std::to_string(p.z) +
           R"(], "components": [{"type": "BoxCollider"},
        {"type": "ExplosiveBarrelScript", "explosionPrefab": "template:t/boom", "destroyedBarrelPrefab": "template:t/wreck"}]})";
}
// The tank carries its own sound and light, so flameSound and lightObject refer back to it: for
// "T" they become "T" and "T#Light". Gravity is off, so it stays at the height given.
std::string tank(const std::string& name, rs::Vec3 p, float timer) {
    return R"({"name": ")" + name + R"(", "tag": "GasTank", "position": [)" + std::to_string(p.x) + "," +
           std::to_string(p.y) + "," + std::to_string(p.z) + R"(], "components": [{"type": "BoxCollider"},
        {"type": "Rigidbody", "mass": 5, "useGravity": false}, {"type": "AudioSource", "playOnAwake": false, "clip": "gas_hiss", "loop": true},
        {"type": "GasTankScript", "explosionPrefab": "template:t/boom", "destroyedGasTankPrefab": "template:t/wreck",
         "explosionTimer": )" +
           std::to_string(timer) + R"(, "rotationSpeed": 1, "maxRotationSpeed": 2, "moveSpeed": 1,
         "flameSound": ")" +
           name + R"(", "lightObject": ")" + name + R"(#Light"}, {"type": "Light", "intensity": 1}]})";
}
// It stands 3 units from the origin, where the tank and the barrel it is tested against go off in
// turn, so the two cases differ by the prop and not by the distance.
const char* kTarget = R"({"name": "Popup", "tag": "Target", "position": [0, 1, -3], "components": [
    {"type": "BoxCollider", "size": [0.6, 1, 0.1]}, {"type": "Animation", "clips": ["target_down", "target_up"]},
    {"type": "TargetScript", "minTime": 5, "maxTime": 5}]})";
// The box is 1 high and centred at -0.5, which puts the ground's surface at y = 0.
const char* kGround =
    R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [80, 1, 80]}]})";

struct Props : ::testing::Test {
    rstest::TempContent content;
    std::unique_ptr<rstest::TestEngine> te;
    rs::Engine* e = nullptr;
    void SetUp() override {
        content.templ("t/boom", R"({"name": "Boom"})");
        content.templ("t/wreck", R"({"name": "Wreck"})");
        rstest::TestEngineOptions o;
        o.contentDir = content.dir();
        te = std::make_unique<rstest::TestEngine>(o);
        e = &te->engine();
    }
    // Loading replaces the previous scene, so a second call in one test starts again with no
    // copies to count. The comma goes before every piece but the first.
    void scene(const std::vector<std::string>& entities) {
        std::string list;
        for (const std::string& s : entities) list += (list.empty() ? "" : ",") + s;
        te->loadScene(R"({"entities": [)" + list + "]}");
        te->frames(1);
    }
    int count(const char* name) {
        int n = 0;
        e->forEachEntity([&](rs::Entity& x) { n += x.name() == std::string(name) + " (Clone)"; });
        return n;
    }
    // Game time at which the named entity is gone (frames of 1/120 s), or -1 within `limit`.
    double goneAt(const char* name, double limit) {
        const double end = e->time().time() + limit;
        while (e->time().time() < end) {
            // Looked up before stepping, so a prop that is already gone returns the present time.
            // The answer can be late by about one frame of 1/120 s, and callers must rule out -1
            // before using it.
            if (!e->find(name)) return e->time().time();
            te->frames(1, 1.0f / 120);
        }
        return -1;
    }
};

TEST_F(Props, BarrelsGoOffInAChainEachAfterItsOwnFuse) {
    // Only A is set off by hand; B, 10 units away, can go only through A's burst. Neither sets a
    // fuse range, so the component's own defaults apply.
    scene({kGround, barrel("A", {0, 0.5f, 0}), barrel("B", {10, 0.5f, 0})});
    e->find("A")->getComponent<game::ExplosiveBarrelScript>()->explode = true;
    const double t0 = e->time().time();
    const double a = goneAt("A", 1.0);
    ASSERT_GT(a, 0);
    EXPECT_GE(a - t0, 0.05 - 1e-6);
    // The fuse lies between 0.05 and 0.25 s, and two frames of 1/60 s are allowed on top, so up to
    // about 0.283 s passes.
    EXPECT_LE(a - t0, 0.25 + 2.0 / 60);
    EXPECT_EQ(count("Wreck"), 1);
    ASSERT_EQ(count("Boom"), 1);
    // B's fuse starts with A's burst, so its time is measured from a and not from t0.
    const double b = goneAt("B", 1.0);
    ASSERT_GT(b, 0);
    EXPECT_GE(b - a, 0.05 - 1e-6);
    EXPECT_LE(b - a, 0.25 + 2.0 / 60);
    EXPECT_EQ(count("Wreck"), 2);
    rs::Entity* boom = nullptr;
    e->forEachEntity([&](rs::Entity& x) {
        if (x.name() == "Boom (Clone)") boom = &x;
    });
    EXPECT_NEAR(boom->transform().position().y, 0, 1e-3) << "the effect sits on the ground below";
    EXPECT_GT(glm::dot(boom->transform().forward(), rs::math::kUp), 0.99f);
}

TEST_F(Props, ABarrelHighAboveTheGroundLeavesItsWreckAndPushesButShowsNoEffect) {
    // Neither body falls: the barrel has no Rigidbody and the crate no gravity. The crate sits 2
    // units along x, so a push away from the barrel shows as positive x velocity.
    scene({kGround, barrel("A", {0, 60, 0}),
           R"({"name": "Crate", "position": [2, 60, 0], "components": [{"type": "BoxCollider"},
               {"type": "Rigidbody", "mass": 10, "useGravity": false}]})"});
    e->find("A")->getComponent<game::ExplosiveBarrelScript>()->explode = true;
    ASSERT_GT(goneAt("A", 1.0), 0);
    // Gives physics time to apply the push before the velocity is read.
    te->frames(2);
    EXPECT_EQ(count("Wreck"), 1);
    EXPECT_EQ(count("Boom"), 0);
    EXPECT_GT(e->find("Crate")->getComponent<rs::Rigidbody>()->velocity().x, 1.0f);
}

TEST_F(Props, TankTimersByWhatSetThemOff) {
    struct Case {
        const char* what;
        double expected;
    };
    // A bullet's hit leaves the tank its own timer; a barrel cuts it to 0.05 s; another tank's
    // burst does not shorten it.
    const Case cases[] = {{"bullet", 0.6}, {"barrel", 0.05}, {"tank", 0.6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // T stands between a barrel and another tank, 3 units to either side in x, and each case
        // sets off just one of the three. Other's 0.1 s differs from T's 0.6 s so that the two
        // timers cannot be confused.
        scene({kGround, tank("T", {0, 1, 0}, 0.6f), barrel("Fuse", {3, 0.5f, 0}),
               tank("Other", {-3, 1, 0}, 0.1f)});
        double t0 = e->time().time();
        const std::string w = c.what;
        if (w == "bullet") {
            // A bullet does no more to a tank than raise this flag, so none is fired.
            e->find("T")->getComponent<game::GasTankScript>()->isHit = true;
        } else if (w == "barrel") {
            e->find("Fuse")->getComponent<game::ExplosiveBarrelScript>()->explode = true;
            // The clock starts at the barrel's burst, because its own random fuse would otherwise
            // be added to T's time.
            t0 = goneAt("Fuse", 1.0);
        } else {
            e->find("Other")->getComponent<game::GasTankScript>()->isHit = true;
            t0 = goneAt("Other", 1.0);
        }
        ASSERT_GT(t0, 0);
        const double t = goneAt("T", 2.0);
        ASSERT_GT(t, 0);
        // The tolerance is about 0.042 s, a few frames, far less than the gap between 0.05 and
        // 0.6.
        EXPECT_NEAR(t - t0, c.expected, 2.5 / 60);
    }
}

TEST_F(Props, ATanksBurstSparesTargetsButABarrelsDoesNot) {
    // The tank bursts first, and the target must still be untouched; the second scene puts a
    // barrel in the same place to show that the target was within reach.
    scene({kGround, tank("T", {0, 1, 0}, 0.1f), kTarget});
    e->find("T")->getComponent<game::GasTankScript>()->isHit = true;
    ASSERT_GT(goneAt("T", 1.0), 0);
    EXPECT_FALSE(e->find("Popup")->getComponent<game::TargetScript>()->isHit);
    EXPECT_EQ(count("Boom"), 1) << "at the tank itself, no ground ray";
    scene({kGround, barrel("A", {0, 0.5f, 0}), kTarget});
    e->find("A")->getComponent<game::ExplosiveBarrelScript>()->explode = true;
    ASSERT_GT(goneAt("A", 1.0), 0);
    EXPECT_TRUE(e->find("Popup")->getComponent<game::TargetScript>()->isHit);
}

TEST_F(Props, AVentingTankHissesOnceRisingInPitchAndLightsUp) {
    // A timer of 1 s keeps the tank alive through the half second measured below.
    scene({kGround, tank("T", {0, 1, 0}, 1.0f)});
    rs::Entity* t = e->find("T");
    auto* g = t->getComponent<game::GasTankScript>();
    // tank() gives the light an intensity of 1, so 0 shows that the script has darkened it. The
    // hit then raises it to 3.
    EXPECT_EQ(t->getComponent<rs::Light>()->intensity, 0) << "dark until hit";
    // The range is half open: -50 can occur, 50 cannot.
    EXPECT_GE(g->randomValue, -50);
    EXPECT_LT(g->randomValue, 50);
    g->isHit = true;
    te->frames(1);
    rs::AudioSource* hiss = t->getComponent<rs::AudioSource>();
    EXPECT_TRUE(hiss->isPlaying());
    EXPECT_TRUE(g->audioHasPlayed);
    EXPECT_EQ(t->getComponent<rs::Light>()->intensity, 3);
    // The pitch has already begun to rise in the first frame, so the gain is taken from here: 0.5
    // a second over 0.5 s makes 0.25.
    const float p0 = hiss->pitch;
    te->seconds(0.5);
    EXPECT_NEAR(hiss->pitch - p0, 0.5f * 0.5f, 0.02f) << "half a unit of pitch per second";
    // The upper bound is the maxRotationSpeed of 2 set in tank().
    EXPECT_LE(g->randomRotationValue, 2.0f);
    EXPECT_GT(g->randomRotationValue, 0.4f);
}

}  // namespace
