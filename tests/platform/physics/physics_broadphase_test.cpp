// The library's broadphase boxes: an object gets a new one when it moved, once, and never when it
// stood still.
#include <gtest/gtest.h>

#include "platform/backend/bullet/bullet_backend.h"
#include "platform/physics/physics.h"
#include "support/test_engine.h"
#include "tests/platform/physics/physics_test_util.h"

using namespace rs;

namespace {

CharacterController& walker(Engine& e, const std::string& name, const Vec3& at) {
    Entity& w = e.createEntity(name);
    w.transform().setPosition(at);
    auto* cc = w.addComponent<CharacterController>();
    cc->setCenter({0, 1, 0});
    cc->setMinMoveDistance(0);
    return *cc;
}

TEST(PhysicsBroadphase, OnlyWhatMovedGetsANewBoxAndOnlyOnce) {
    rstest::TestEngine t;
    Engine& e = t.engine();
    rstest::oneStepPerFrame(e);
    PhysicsWorld& w = *PhysicsWorld::of(e);
    rstest::box(e, "Floor", {0, -0.5f, 0}, {40, 1, 40});
    for (int i = 0; i < 10; ++i)
        rstest::box(e, "Crate", {-15.0f + 3.0f * static_cast<float>(i), 0.5f, 8}, {1, 1, 1});
    Entity& post = rstest::box(e, "Post", {5, 1, -5}, {0.5f, 2, 0.5f});
    post.addComponent<Rigidbody>()->setKinematic(true);  // a kinematic body nobody moves
    Entity& rest = rstest::ball(e, "Resting", {-5, 0.5f, -5}, 0.5f);
    CharacterController& mover = walker(e, "Mover", {0, 0.05f, 0});
    walker(e, "Idle", {3, 0.05f, 0});
    walker(e, "AlsoIdle", {-3, 0.05f, 0});
    // Let the ball come to rest and sleep.
    for (int i = 0; i < 600 && !rest.getComponent<Rigidbody>()->isSleeping(); ++i) t.frames(1);
    ASSERT_TRUE(rest.getComponent<Rigidbody>()->isSleeping());
    t.frames(2);

    const uint64_t before = w.backend().boxesMade();
    t.frames(10);
    EXPECT_EQ(w.backend().boxesMade() - before, 0u) << "nothing moved: statics, a still kinematic, "
                                                       "a sleeping body and standing characters";
    // A character's box leaves it room to move in: a stride out of it makes a new box, once; small
    // steps inside it make none.
    const uint64_t beforeMoves = w.backend().boxesMade();
    for (int i = 0; i < 10; ++i) {
        mover.move({0, 0, -0.5f});
        t.frames(1);
    }
    EXPECT_EQ(w.backend().boxesMade() - beforeMoves, 10u) << "the character that strode: once a move";
    const uint64_t beforeSteps = w.backend().boxesMade();
    for (int i = 0; i < 10; ++i) {
        mover.move({0, 0, -0.02f});
        t.frames(1);
    }
    EXPECT_LE(w.backend().boxesMade() - beforeSteps, 2u) << "small steps stay in the room left them";
    Entity& ball = rstest::ball(e, "Falling", {10, 8, 10}, 0.3f);
    t.frames(1);
    const uint64_t beforeFall = w.backend().boxesMade();
    t.frames(10);
    EXPECT_EQ(w.backend().boxesMade() - beforeFall, 10u) << "a falling body: once a step";
    EXPECT_LT(ball.transform().position().y, 8.0f);
}

}  // namespace
