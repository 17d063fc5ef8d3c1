// Particle playback and trails, simulated the same way for every backend.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"
#include "support/test_engine.h"
#include "tests/platform/allocation_counter.h"

namespace {

// Builds a scene with one entity, FX, and returns the particle system on it. The fields text is
// pasted straight after playOnAwake, so it must start with a comma or be empty. The scene owns the
// component: the pointer must not be used after the engine in t is gone.
rs::ParticleSystem* loadSystem(rstest::TestEngine& t, const std::string& fields, bool child = false) {
    std::string sys = R"({"type": "ParticleSystem", "playOnAwake": false)" + fields + "}";
    std::string kids =
        child
            ? R"(, "children": [{"name": "Child", "components": [{"type": "ParticleSystem", "playOnAwake": false,
                                   "rateOverTime": 10, "startLifetime": 10}]}])"
            : "";
    t.loadScene(R"({"entities": [{"name": "FX", "components": [)" + sys + "]" + kids + "}]}");
    return t->find("FX")->getComponent<rs::ParticleSystem>();
}

TEST(Particles, PlayEmitsAtTheRateAndANonLoopingSystemEnds) {
    rstest::TestEngine t;
    auto* ps =
        loadSystem(t, R"(, "rateOverTime": 30, "startLifetime": 0.5, "looping": false, "duration": 1)");
    t.frames(10);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->play();
    t.seconds(0.5);
    // 30 per second for 0.5 s gives 15. The tolerance of one allows for a particle falling on
    // either side of a frame boundary.
    EXPECT_NEAR(ps->particleCount(), 15, 1);
    EXPECT_TRUE(ps->isEmitting());
    t.seconds(0.6);  // past the duration: no more emission, the last particles fade
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    // 1.7 s have now passed since play(). A particle born at the end of the 1 s duration lives
    // until 1.5 s, so none can be left.
    t.seconds(0.6);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST(Particles, StopKeepsLivingParticlesAndClearRemovesThem) {
    rstest::TestEngine t;
    auto* ps = loadSystem(t, R"(, "rateOverTime": 60, "startLifetime": 5)");
    ps->play();
    t.seconds(0.5);
    int before = ps->particleCount();
    // About 30 are expected. The lower bound keeps the later equality from passing on an empty
    // system.
    ASSERT_GT(before, 20);
    ps->stop();
    t.seconds(0.5);
    // The 5 s lifetime outlasts the whole test, so only continued emission could change the count
    // here.
    EXPECT_EQ(ps->particleCount(), before);
    EXPECT_TRUE(ps->isPlaying());  // until the last particle is gone
    ps->clear();
    EXPECT_EQ(ps->particleCount(), 0);
    t.frames(1);
    EXPECT_FALSE(ps->isPlaying());
}

TEST(Particles, EmitWorksWithoutPlayingAndHonoursTheCap) {
    rstest::TestEngine t;
    auto* ps = loadSystem(t, R"(, "maxParticles": 5, "startLifetime": 1)");
    ps->emit(3);
    EXPECT_EQ(ps->particleCount(), 3);
    // Only two of these ten fit: 3 are alive and the cap is 5.
    ps->emit(10);
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_FALSE(ps->isPlaying());
}

TEST(Particles, EmitAtAPositionKeepsItsOrientation) {
    rstest::TestEngine t;
    auto* ps = loadSystem(t, R"(, "startLifetime": 2)");
    // Moves the system off the origin so that local and world positions differ: world x = 1 is
    // local x = -9. A position stored without conversion would come back as 11.
    ps->transform().setPosition({10, 0, 0});
    rs::Quat q = rs::math::fromEuler({0, 90, 0});
    ps->emit(rs::Vec3(1, 2, 3), q);
    ASSERT_EQ(ps->particleCount(), 1);
    const rs::Particle& p = ps->particles()[0];
    EXPECT_TRUE(p.oriented);
    rs::Vec3 world = ps->transform().transformPoint(p.position);  // local simulation space
    EXPECT_NEAR(world.x, 1, 1e-4f);
    EXPECT_NEAR(world.y, 2, 1e-4f);
    EXPECT_NEAR(world.z, 3, 1e-4f);
    t.seconds(1);
    EXPECT_EQ(ps->particleCount(), 1);
    // 2.1 s in total, just past the 2 s lifetime.
    t.seconds(1.1);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST(Particles, PlayAndStopReachTheChildrenUnlessAskedNotTo) {
    rstest::TestEngine t;
    auto* ps = loadSystem(t, R"(, "rateOverTime": 10, "startLifetime": 10)", true);
    auto* child = t->find("FX/Child")->getComponent<rs::ParticleSystem>();
    ps->play(false);
    EXPECT_FALSE(child->isPlaying());
    // The parent is already playing here, and the call must still reach the child.
    ps->play();
    EXPECT_TRUE(child->isPlaying());
    t.seconds(1);
    EXPECT_GT(child->particleCount(), 0);
    ps->clear(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_GT(child->particleCount(), 0);
    ps->clear();
    EXPECT_EQ(child->particleCount(), 0);
}

TEST(Particles, ReplayingATreeOfBurstsAllocatesNothing) {
    if (!rstest::countsAllocations()) GTEST_SKIP() << "allocations are not counted under the sanitizers";
    // A muzzle flash played with its children on every shot.
    rstest::TestEngine t;
    auto* ps = loadSystem(t, R"(, "looping": false, "duration": 0.05, "rateOverTime": 0, "burstCount": 4,
                                "startLifetime": 0.05)",
                          true);
    // Sums allocations made inside play(), stop() and clear() only; the frames simulated between
    // them are left out.
    long inCalls = 0;
    auto shot = [&] {
        long before = rstest::allocationCount();
        ps->play();
        inCalls += rstest::allocationCount() - before;
        t.frames(6);
        before = rstest::allocationCount();
        ps->stop();
        ps->clear();
        inCalls += rstest::allocationCount() - before;
    };
    shot();  // warm: the particle lists have grown
    inCalls = 0;
    for (int i = 0; i < 20; ++i) shot();
    EXPECT_EQ(inCalls, 0);
    ps->play();
    // The burst is emitted within play() itself, before any frame. This also shows that the calls
    // measured above had real work to do.
    EXPECT_EQ(ps->particleCount(), 4);
}

TEST(Particles, SameSceneSameParticles) {
    auto run = [] {
        rstest::TestEngine t;
        auto* ps = loadSystem(
            t, R"(, "rateOverTime": 50, "startLifetime": 1, "shapeAngle": 40, "gravityModifier": 1)");
        ps->play();
        t.seconds(0.7);
        // Returned by value because the engine dies with the lambda. About 35 particles exist by
        // now (50 x 0.7) and none has reached its 1 s lifetime, so the list is not empty.
        return ps->particles().back().position;
    };
    rs::Vec3 a = run(), b = run();
    // Exact equality on purpose: two separate engines must agree to the last bit, not merely
    // closely.
    EXPECT_EQ(a, b);
}

TEST(Trails, PointsFollowTheEntityAgeOutAndClear) {
    rstest::TestEngine t;
    t.loadScene(R"({"entities": [{"name": "Bullet", "components": [{"type": "TrailRenderer", "time": 0.21,
                    "minVertexDistance": 0.5}]}]})");
    auto* trail = t->find("Bullet")->getComponent<rs::TrailRenderer>();
    for (int i = 0; i < 30; ++i) {
        // Each step of 1 exceeds minVertexDistance, so no frame is skipped for lack of movement.
        trail->transform().translate({1, 0, 0}, rs::Space::World);
        t.frames(1);
    }
    // A point per frame; those older than the trail's time are gone.
    EXPECT_EQ(trail->pointCount(), 13);
    trail->clear();
    EXPECT_EQ(trail->pointCount(), 0);
    t.frames(1);
    // The entity has not moved since clear(), yet an empty trail still takes its first point.
    EXPECT_EQ(trail->pointCount(), 1);
}

}  // namespace
