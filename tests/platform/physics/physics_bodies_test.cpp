// Rigid bodies: who drives whom, forces, constraints, kinematic bodies.
#include <gtest/gtest.h>

#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "support/test_engine.h"
#include "tests/platform/physics/physics_test_util.h"

using namespace rs;
using rstest::TestEngine;

namespace {

// Each test gets a fresh engine and so an empty physics world. `e` refers into `t`, which
// therefore has to be declared first.
struct PhysicsBodies : ::testing::Test {
    TestEngine t;
    Engine& e = t.engine();
    // Frames and fixed steps match one to one at 1/60 s, which the expected speeds and distances
    // below rely on.
    void SetUp() override { rstest::oneStepPerFrame(e); }
};

TEST_F(PhysicsBodies, TheWorldIsInstalledAsAModule) {
    ASSERT_NE(PhysicsWorld::of(e), nullptr);
    EXPECT_NEAR(PhysicsWorld::of(e)->gravity().y, -9.81f, 1e-5f);
}

TEST_F(PhysicsBodies, ADynamicBodyFallsAndRestsOnAStaticFloor) {
    rstest::box(e, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    Entity& b = rstest::ball(e, "Ball", {0, 3, 0}, 0.5f);
    // Half a second of fall is about 1.2 units, so the ball is still in the air here. It touches
    // the floor after about 0.7 s, and the 240 frames that follow give it time to settle at its
    // radius, 0.5.
    t.frames(30);
    EXPECT_LT(b.transform().position().y, 3.0f);  // it moved the entity
    t.frames(240);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(b.transform().position().x, 0.0f, 1e-3f);
}

TEST_F(PhysicsBodies, FallingFollowsFreeFallForTheFirstSteps) {
    Entity& b = rstest::ball(e, "Ball", {0, 10, 0}, 0.5f);
    // The steps add up to 9.81 * (1 + 2 + ... + 60) / 3600 = 4.99 units, 0.08 more than exact free
    // fall, which is why the tolerance is 0.1.
    t.frames(60);
    // One second of fall under 9.81: about 4.9 down (semi-implicit Euler lands a little further).
    EXPECT_NEAR(b.transform().position().y, 10.0f - 4.905f, 0.1f);
    EXPECT_NEAR(b.getComponent<Rigidbody>()->velocity().y, -9.81f, 0.05f);
}

TEST_F(PhysicsBodies, AChildBodyDrivesItsWorldPoseUnderAMovedParent) {
    Entity& parent = e.createEntity("Parent");
    parent.transform().setPosition({5, 0, 0});
    // The quarter turn makes the parent's axes differ from the world's. A velocity or pose taken
    // in the parent's space would move the child along z instead of x.
    parent.transform().setEulerAngles({0, 90, 0});
    Entity& child = e.createEntity("Child", &parent);
    // The offset lies on the axis the parent is turned about, so the child starts at world (5, 2,
    // 0) and should be at x = 6 after one second.
    child.transform().setLocalPosition({0, 2, 0});
    child.addComponent<SphereCollider>();
    auto* rb = child.addComponent<Rigidbody>();
    rb->setUseGravity(false);
    rb->setVelocity({1, 0, 0});
    t.frames(60);
    EXPECT_NEAR(child.transform().position().x, 6.0f, 0.02f);
    EXPECT_NEAR(child.transform().position().y, 2.0f, 1e-4f);
    EXPECT_EQ(child.transform().parent(), &parent.transform());
}

TEST_F(PhysicsBodies, MovingTheEntityByHandTeleportsTheBody) {
    Entity& b = rstest::ball(e, "Ball", {0, 0, 0}, 0.5f);
    b.getComponent<Rigidbody>()->setUseGravity(false);
    t.frames(2);
    // The body still holds the origin at this point. The next step has to recognise the entity's
    // change as coming from outside and adopt it, not overwrite it with the body's own pose.
    b.transform().setPosition({10, 0, 0});
    t.frames(1);
    EXPECT_NEAR(b.getComponent<Rigidbody>()->position().x, 10.0f, 1e-5f);
    EXPECT_NEAR(b.transform().position().x, 10.0f, 1e-5f);
}

TEST_F(PhysicsBodies, ForceModes) {
    auto make = [&](const char* name) {
        Entity& b = rstest::ball(e, name, {0, 0, 0}, 0.5f);
        auto* rb = b.getComponent<Rigidbody>();
        rb->setUseGravity(false);
        // A mass other than 1 is what tells the modes apart: with mass 1, Impulse would equal
        // VelocityChange and Force would equal Acceleration.
        rb->setMass(2);
        return rb;
    };
    Rigidbody* impulse = make("Impulse");
    Rigidbody* change = make("Change");
    Rigidbody* force = make("Force");
    Rigidbody* accel = make("Accel");
    // Keep them apart so they do not touch.
    change->setPosition({0, 10, 0});
    force->setPosition({0, 20, 0});
    accel->setPosition({0, 30, 0});
    // The first two modes change the velocity inside the call, while the other two are gathered
    // until the next step. That is why two results are read before a frame and two after it.
    impulse->addForce({4, 0, 0}, ForceMode::Impulse);
    change->addForce({4, 0, 0}, ForceMode::VelocityChange);
    force->addForce({120, 0, 0}, ForceMode::Force);
    accel->addForce({60, 0, 0}, ForceMode::Acceleration);
    EXPECT_NEAR(impulse->velocity().x, 2.0f, 1e-5f);  // 4 / mass 2, at once
    EXPECT_NEAR(change->velocity().x, 4.0f, 1e-5f);
    t.frames(1);
    // One step of 1/60 s: 120 N on 2 kg and 60 m/s² both give 1 m/s.
    EXPECT_NEAR(force->velocity().x, 1.0f, 1e-4f);
    EXPECT_NEAR(accel->velocity().x, 1.0f, 1e-4f);
    // Nothing is added again before this step. A force that was still stored would bring the
    // velocity to 2.
    t.frames(1);
    EXPECT_NEAR(force->velocity().x, 1.0f, 1e-4f);  // a force lasts one step
}

TEST_F(PhysicsBodies, FrozenRotationKeepsTheBodyUpright) {
    rstest::box(e, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    Entity& b = e.createEntity("Capsule");
    b.transform().setPosition({0, 1.2f, 0});
    b.addComponent<CapsuleCollider>();
    auto* rb = b.addComponent<Rigidbody>();
    rb->setFreezeRotation(true);
    // The push acts 0.8 above the capsule's centre at 1.2, so without the constraint it would tip
    // the body over as well as move it.
    rb->addForceAtPosition({0, 0, 50}, {0, 2, 0}, ForceMode::Impulse);
    t.frames(60);
    Quat q = b.transform().rotation();
    // A w of 1 is no rotation at all. The absolute value is taken because q and -q stand for the
    // same rotation.
    EXPECT_NEAR(std::fabs(q.w), 1.0f, 1e-5f);
    EXPECT_TRUE(rb->freezeRotation());
}

TEST_F(PhysicsBodies, ExplosionPushesAwayAndFallsOffWithDistance) {
    Entity& nearB = rstest::ball(e, "Near", {1, 0, 0}, 0.2f);
    Entity& farB = rstest::ball(e, "Far", {-3, 0, 0}, 0.2f);
    Entity& outB = rstest::ball(e, "Out", {0, 0, 6}, 0.2f);
    for (Entity* b : {&nearB, &farB, &outB}) b->getComponent<Rigidbody>()->setUseGravity(false);
    // All three get the same blast at the origin with radius 4. Their centres are 1, 3 and 6 away,
    // so the first two are pushed and the third is out of reach.
    for (Entity* b : {&nearB, &farB, &outB})
        b->getComponent<Rigidbody>()->addExplosionForce(10, {0, 0, 0}, 4, 0, ForceMode::Impulse);
    Vec3 vn = nearB.getComponent<Rigidbody>()->velocity();
    Vec3 vf = farB.getComponent<Rigidbody>()->velocity();
    EXPECT_GT(vn.x, 0);
    EXPECT_LT(vf.x, 0);
    EXPECT_GT(glm::length(vn), glm::length(vf));
    // The comparison is exact: outside the radius there is no weak remainder of the push.
    EXPECT_EQ(outB.getComponent<Rigidbody>()->velocity(), Vec3(0));
    // An upward modifier lifts.
    Entity& lift = rstest::ball(e, "Lift", {0, 0, -2}, 0.2f);
    lift.getComponent<Rigidbody>()->setUseGravity(false);
    // The ball is level with the blast's centre and has no gravity, so any upward velocity can
    // come only from the modifier of 3.
    lift.getComponent<Rigidbody>()->addExplosionForce(10, {0, 0, 0}, 4, 3, ForceMode::Impulse);
    EXPECT_GT(lift.getComponent<Rigidbody>()->velocity().y, 0);
}

TEST_F(PhysicsBodies, KinematicBodiesFollowTheirEntityAndPushDynamicOnes) {
    Entity& pusher = rstest::box(e, "Pusher", {0, 0, 0}, {1, 1, 1});
    auto* kb = pusher.addComponent<Rigidbody>();
    kb->setKinematic(true);
    // The ball's surface starts at 0.7 and the pusher's face at 0.5, so they meet after about four
    // of the 0.05 moves.
    Entity& b = rstest::ball(e, "Ball", {1.2f, 0, 0}, 0.5f);
    b.getComponent<Rigidbody>()->setUseGravity(false);
    // The pusher is moved through its transform and gets 30 * 0.05 = 1.5 in all. Its face ends at
    // x = 2, so a ball that was pushed and not passed through has its centre beyond that.
    for (int i = 0; i < 30; ++i) {
        pusher.transform().setPosition(pusher.transform().position() + Vec3(0.05f, 0, 0));
        t.frames(1);
    }
    EXPECT_NEAR(kb->position().x, 1.5f, 1e-4f);
    EXPECT_GT(b.transform().position().x, 2.0f);
    EXPECT_GT(b.getComponent<Rigidbody>()->velocity().x, 0.0f);
}

TEST_F(PhysicsBodies, MovePositionOfAKinematicBodyLandsAfterTheStep) {
    Entity& k = rstest::box(e, "K", {0, 0, 0}, {1, 1, 1});
    auto* rb = k.addComponent<Rigidbody>();
    rb->setKinematic(true);
    // The call sets a target for the next step: the entity stays at exactly zero until a frame has
    // run and then stands at the target.
    rb->movePosition({0, 2, 0});
    EXPECT_EQ(k.transform().position(), Vec3(0));
    t.frames(1);
    EXPECT_NEAR(k.transform().position().y, 2.0f, 1e-6f);
}

TEST_F(PhysicsBodies, SwitchingToKinematicStopsTheBodyWhereItIs) {
    Entity& b = rstest::ball(e, "Ball", {0, 5, 0}, 0.5f);
    auto* rb = b.getComponent<Rigidbody>();
    t.frames(20);
    float y = b.transform().position().y;
    // The ball is falling at about 3.3 units a second here, so any velocity that still acted would
    // show in the position after 20 more frames.
    rb->setKinematic(true);
    t.frames(20);
    EXPECT_FLOAT_EQ(b.transform().position().y, y);
    rb->setKinematic(false);
    t.frames(20);
    // A third of a second of fall is about 0.5 units even from rest, so the bound holds whether or
    // not earlier speed is kept.
    EXPECT_LT(b.transform().position().y, y - 0.1f);
}

TEST_F(PhysicsBodies, CollidersOnChildrenJoinTheBodyAsOneCompound) {
    rstest::box(e, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    Entity& root = e.createEntity("Body");
    root.transform().setPosition({0, 3, 0});
    // The root has a body but no collider. The two child boxes supply the shape, and falling as
    // one keeps them level.
    auto* rb = root.addComponent<Rigidbody>();
    rstest::box(e, "Left", {-1, 3, 0}, {0.5f, 0.5f, 0.5f}, &root);
    rstest::box(e, "Right", {1, 3, 0}, {0.5f, 0.5f, 0.5f}, &root);
    t.frames(180);
    // Both feet stand on the floor: the body rests with its children at their half height.
    EXPECT_NEAR(e.find("Body/Left")->transform().position().y, 0.25f, 0.05f);
    EXPECT_NEAR(e.find("Body/Right")->transform().position().y, 0.25f, 0.05f);
    EXPECT_EQ(e.find("Body/Left")->getComponent<Collider>()->attachedRigidbody(), rb);
    // The count covers neither the floor, which has no Rigidbody, nor the two children, whose
    // colliders belong to the root's body.
    EXPECT_EQ(PhysicsWorld::of(e)->stats().bodies, 1);
}

TEST_F(PhysicsBodies, DisablingABodyLeavesItsCollidersStaticAndKeepsItsVelocity) {
    Entity& b = rstest::ball(e, "Ball", {0, 5, 0}, 0.5f);
    auto* rb = b.getComponent<Rigidbody>();
    t.frames(10);
    Vec3 v = rb->velocity();
    // The colliders let go of the body in the call itself, with no frame needed. While it is off
    // the ball hangs in place, and its velocity is stored and not cleared.
    rb->setEnabled(false);
    EXPECT_EQ(b.getComponent<Collider>()->attachedRigidbody(), nullptr);
    float y = b.transform().position().y;
    t.frames(10);
    EXPECT_FLOAT_EQ(b.transform().position().y, y);
    EXPECT_EQ(rb->velocity(), v);
    rb->setEnabled(true);
    t.frames(1);
    EXPECT_LT(b.transform().position().y, y);
}

TEST_F(PhysicsBodies, DragSlowsLikeTheCommonEngineForm) {
    Entity& b = rstest::ball(e, "Ball", {0, 0, 0}, 0.5f);
    auto* rb = b.getComponent<Rigidbody>();
    rb->setUseGravity(false);
    rb->setDrag(6);
    rb->setVelocity({10, 0, 0});
    t.frames(1);
    // The velocity is divided by 1 + drag * step: 10 / 1.1 = 9.091. Multiplying by 1 - drag * step
    // would give 9.0 and an exponential decay 9.048, so the tolerance tells the three forms apart.
    // The division also cannot turn the velocity round, however large the drag.
    EXPECT_NEAR(rb->velocity().x, 10.0f / (1.0f + 6.0f / 60.0f), 1e-4f);
}

TEST_F(PhysicsBodies, SceneDataSetsTheFields) {
    t.loadScene(R"({"entities": [
        {"name": "B", "position": [0, 4, 0], "components": [
            {"type": "Rigidbody", "mass": 3, "useGravity": false, "constraints": 112, "collisionDetection": 1},
            {"type": "CapsuleCollider", "radius": 0.3, "height": 1.5, "direction": 2, "isTrigger": false}]}]})");
    Entity* b = e.find("B");
    ASSERT_NE(b, nullptr);
    auto* rb = b->getComponent<Rigidbody>();
    auto* cap = b->getComponent<CapsuleCollider>();
    EXPECT_FLOAT_EQ(rb->mass(), 3);
    EXPECT_FALSE(rb->useGravity());
    // The constraints value in the data reads back through the same flag that setFreezeRotation
    // sets in code.
    EXPECT_TRUE(rb->freezeRotation());
    EXPECT_EQ(rb->collisionDetection(), CollisionDetection::Continuous);
    EXPECT_EQ(cap->direction(), 2);
    Bounds bb = cap->bounds();
    // Direction 2 lays the capsule along z. The height counts the round caps, so the half length
    // is 1.5 / 2 = 0.75 and the radius is not added to it.
    EXPECT_NEAR(bb.extents.z, 0.75f, 1e-5f);
    EXPECT_NEAR(bb.extents.x, 0.3f, 1e-5f);
    t.frames(10);
    EXPECT_FLOAT_EQ(b->transform().position().y, 4);
}

TEST_F(PhysicsBodies, SceneDataGoesThroughTheSettersClamps) {
    // Out-of-range values in data land where the setters put them in code, not in the members.
    t.loadScene(R"({"entities": [
        {"name": "B", "components": [
            {"type": "Rigidbody", "mass": 0, "drag": -2, "angularDrag": -1, "useGravity": false},
            {"type": "CapsuleCollider", "direction": 7, "friction": -1, "bounciness": 3},
            {"type": "NavMeshAgent", "obstacleAvoidance": 9}]},
        {"name": "C", "components": [
            {"type": "CharacterController", "stepOffset": -1, "skinWidth": 0, "minMoveDistance": -3},
            {"type": "NavMeshObstacle", "shape": 5}]}]})");
    Entity* b = e.find("B");
    Entity* c = e.find("C");
    ASSERT_TRUE(b && c);
    // No frame runs before the values are read, so the limits have to be applied while the scene
    // loads.
    auto* rb = b->getComponent<Rigidbody>();
    auto* cap = b->getComponent<CapsuleCollider>();
    auto* cc = c->getComponent<CharacterController>();
    // Integer and enum fields are turned into floats so that one loop can check the whole table,
    // and the field's name is printed when a row fails.
    struct Case {
        const char* field;
        float got, want;
    } cases[] = {
        {"Rigidbody.mass", rb->mass(), 1e-7f},
        {"Rigidbody.drag", rb->drag(), 0},
        {"Rigidbody.angularDrag", rb->angularDrag(), 0},
        {"CapsuleCollider.direction", static_cast<float>(cap->direction()), 2},
        {"CapsuleCollider.friction", cap->friction(), 0},
        {"CapsuleCollider.bounciness", cap->bounciness(), 1},
        {"CharacterController.stepOffset", cc->stepOffset(), 0},
        {"CharacterController.skinWidth", cc->skinWidth(), 0.0001f},
        {"CharacterController.minMoveDistance", cc->minMoveDistance(), 0},
        {"NavMeshAgent.obstacleAvoidance",
         static_cast<float>(b->getComponent<NavMeshAgent>()->obstacleAvoidance()), 4},
        {"NavMeshObstacle.shape", static_cast<float>(c->getComponent<NavMeshObstacle>()->shape()),
         NavMeshObstacle::kBox},
    };
    for (const Case& k : cases) EXPECT_FLOAT_EQ(k.got, k.want) << k.field;
    EXPECT_FALSE(rb->useGravity());
    // A copy keeps the clamped values.
    Entity& copy = e.instantiate(*b);
    // EXPECT_FLOAT_EQ allows a few units in the last place and not a fixed distance, so it still
    // tells a mass of 1e-7 from the 0 in the data.
    EXPECT_FLOAT_EQ(copy.getComponent<Rigidbody>()->mass(), 1e-7f);
    EXPECT_EQ(copy.getComponent<CapsuleCollider>()->direction(), 2);
}

}  // namespace
