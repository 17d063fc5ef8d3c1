// Character controllers: sweeps, sliding, steps, ground and hit reports.
#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "support/test_engine.h"
#include "tests/platform/physics/physics_test_util.h"

namespace rs {

// Puts one walker on a floor whose top lies at y = 0 and checks where its moves leave it, which
// collision flags come back and what the controller reports. The fixture builds engine, floor and
// walker anew for each test, which then adds its obstacles and sets the start position before
// moving. Calls to move act at once, so position, flags and hit reports are read without running a
// frame; frames are run where falling bodies or frame time matter.
class HitRecorder : public Component {
public:
    std::vector<std::string> hits;
    // Overwritten by each report, so it belongs to the last name in hits.
    Vec3 lastNormal{0};
    void onControllerColliderHit(const ControllerHit& h) override {
        hits.push_back(h.entity()->name());
        lastNormal = h.normal;
    }
};
RS_COMPONENT(HitRecorder, "HitRecorderTest") {}

}  // namespace rs

using namespace rs;
using rstest::TestEngine;

namespace {

struct PhysicsController : ::testing::Test {
    // Must stay declared before e, which is initialised from it.
    TestEngine t;
    Engine& e = t.engine();
    Entity* body = nullptr;
    CharacterController* cc = nullptr;
    void SetUp() override {
        rstest::oneStepPerFrame(e);
        rstest::box(e, "Floor", {0, -0.5f, 0}, {40, 1, 40});
        body = &e.createEntity("Walker");
        // The walker's feet are one unit below its position, so here they touch the floor with no
        // skin gap.
        body->transform().setPosition({0, 1.0f, 0});
        cc = body->addComponent<CharacterController>();
    }
};

TEST_F(PhysicsController, MovesFreelyAndReportsNothingInTheOpen) {
    body->transform().setPosition({0, 1.5f, 0});
    CollisionFlags f = cc->move({1, 0, 0});
    EXPECT_EQ(f, kCollidedNone);
    EXPECT_NEAR(body->transform().position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(body->transform().position().y, 1.5f, 1e-4f);
}

TEST_F(PhysicsController, WalkingOnTheGroundKeepsItGrounded) {
    // The move has no downward part, yet it must report the floor and lift the walker from 1.0 to
    // 1.0 plus the skin width.
    CollisionFlags f = cc->move({0.1f, 0, 0});
    EXPECT_TRUE(f & kCollidedBelow);
    EXPECT_NEAR(body->transform().position().y, 1.0f + cc->skinWidth(), 1e-3f);
}

TEST_F(PhysicsController, LandsOnTheGroundAndReportsBelow) {
    body->transform().setPosition({0, 3, 0});
    auto* rec = body->addComponent<HitRecorder>();
    // Unhindered, this would end at y = -2. The reports must arrive before move returns, as no
    // frame runs before they are read.
    CollisionFlags f = cc->move({0, -5, 0});
    EXPECT_TRUE(f & kCollidedBelow);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(body->transform().position().y, 1.0f + cc->skinWidth(), 0.01f);
    ASSERT_FALSE(rec->hits.empty());
    EXPECT_EQ(rec->hits.back(), "Floor");
    EXPECT_GT(rec->lastNormal.y, 0.99f);
}

TEST_F(PhysicsController, SlidesAlongAWall) {
    rstest::box(e, "Wall", {2, 1, 0}, {1, 4, 20});
    body->transform().setPosition({0, 1.05f, 0});
    CollisionFlags f = cc->move({3, 0, 3});
    EXPECT_TRUE(f & kCollidedSides);
    Vec3 p = body->transform().position();
    EXPECT_LT(p.x, 1.0f);  // stopped by the wall's face at x = 1.5 (radius 0.5)
    EXPECT_GT(p.x, 0.9f);
    EXPECT_NEAR(p.z, 3.0f, 0.05f);  // and slid along it
}

TEST_F(PhysicsController, ClimbsStepsUpToTheStepOffset) {
    rstest::box(e, "Step", {2, 0.1f, 0}, {2, 0.2f, 4});   // top at 0.2
    rstest::box(e, "Ledge", {2, 0.5f, 5}, {2, 1.0f, 4});  // top at 1.0
    body->transform().setPosition({0, 1.0f + cc->skinWidth(), 0});
    // Forty moves add up to x = 2, on top of the step, which spans x from 1 to 3. The small
    // downward part keeps the walker on the surface below it.
    for (int i = 0; i < 40; ++i) cc->move({0.05f, -0.05f, 0});
    EXPECT_GT(body->transform().position().x, 1.9f);
    EXPECT_NEAR(body->transform().position().y, 1.2f + cc->skinWidth(), 0.03f);
    body->transform().setPosition({0, 1.0f + cc->skinWidth(), 5});
    for (int i = 0; i < 40; ++i) cc->move({0.05f, -0.05f, 0});
    // The ledge's face is at x = 1, so a radius of 0.5 holds the centre near 0.5.
    EXPECT_LT(body->transform().position().x, 0.6f);  // too high: blocked
}

TEST_F(PhysicsController, ControllersBlockEachOtherAndDynamicBodiesHitThem) {
    Entity& other = e.createEntity("Other");
    other.transform().setPosition({2, 1.0f, 0});
    other.addComponent<CharacterController>();
    body->transform().setPosition({0, 1.05f, 0});
    cc->move({3, 0, 0});
    // Two radii of 0.5 keep the centres a full unit apart, so the walker stops near x = 1.
    EXPECT_LT(body->transform().position().x, 1.01f);
    Entity& ball = rstest::ball(e, "Ball", {2, 3.5f, 0}, 0.25f);
    t.frames(60);
    EXPECT_GT(ball.transform().position().y, 2.0f);  // resting on the other's head
}

TEST_F(PhysicsController, VelocityIsTheLastMoveOverTheFrameTime) {
    e.time().setFixedDeltaTime(0.02f);
    body->transform().setPosition({0, 1.05f, 0});
    t.frames(1);
    cc->move({0.1f, 0, 0});
    EXPECT_NEAR(cc->velocity().x, 0.1f / e.time().deltaTime(), 1e-3f);
}

TEST_F(PhysicsController, SimpleMoveFallsUnderGravity) {
    body->transform().setPosition({0, 5, 0});
    t.frames(1);  // simpleMove runs on the frame's time
    // No frame runs between these calls, so all 120 use the same frame time.
    for (int i = 0; i < 120; ++i) cc->simpleMove({1, 0, 0});
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(body->transform().position().y, 1.0f + cc->skinWidth(), 0.02f);
}

TEST_F(PhysicsController, ARigidBodyBesideTheControllerStaysDormant) {
    auto* rb = body->addComponent<Rigidbody>();
    body->transform().setPosition({0, 3, 0});
    t.frames(30);
    EXPECT_FLOAT_EQ(body->transform().position().y, 3);  // no gravity: the controller owns the entity
    cc->setEnabled(false);
    t.frames(30);
    EXPECT_LT(body->transform().position().y, 3);  // now the body falls
    rb->setKinematic(true);
}

}  // namespace
