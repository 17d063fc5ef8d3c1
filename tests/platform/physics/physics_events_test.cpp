// Contact and trigger reports, delivered after the step through the component hooks.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/physics/physics.h"
#include "support/test_engine.h"
#include "tests/platform/physics/physics_test_util.h"

namespace rs {

// Writes every report it gets, in order.
class ContactRecorder : public Component {
public:
    // Each entry is a kind of report and the other entity's name, such as "enter Floor" or "tstay
    // Ball". Tests compare whole entries.
    std::vector<std::string> log;
    Vec3 lastNormal{0};
    int lastContacts = 0;
    std::string lastOther;
    bool destroyOtherOnEnter = false;
    void onCollisionEnter(const Collision& c) override { note("enter", c); }
    // Repeated stays with the same partner fold into one entry, so the log does not depend on how
    // many steps a contact lasts. Stays that alternate between two partners are still logged each
    // time.
    void onCollisionStay(const Collision& c) override {
        if (log.empty() || log.back() != "stay " + name(c)) note("stay", c);
    }
    void onCollisionExit(const Collision& c) override { note("exit", c); }
    void onTriggerEnter(Collider& o) override { log.push_back("tenter " + o.entity().name()); }
    void onTriggerStay(Collider& o) override {
        if (log.empty() || log.back() != "tstay " + o.entity().name())
            log.push_back("tstay " + o.entity().name());
    }
    void onTriggerExit(Collider& o) override { log.push_back("texit " + o.entity().name()); }
    // Matches whole entries, so "enter Floor" does not count "enter Floor2".
    int count(const std::string& s) const { return static_cast<int>(std::count(log.begin(), log.end(), s)); }

private:
    static std::string name(const Collision& c) { return c.collider() ? c.collider()->entity().name() : "?"; }
    void note(const char* what, const Collision& c) {
        log.push_back(std::string(what) + " " + name(c));
        // A report without contacts leaves the previous normal in place, while lastContacts drops
        // to 0.
        if (c.contactCount() > 0) lastNormal = c.contact(0).normal;
        lastContacts = c.contactCount();
        lastOther = name(c);
        // This comes last because c's collider goes with its entity; the name has been read by
        // then. The entity is destroyed while the report is still being delivered, which is the
        // case under test.
        if (destroyOtherOnEnter && std::string(what) == "enter" && c.collider())
            engine().destroyImmediate(c.collider()->entity());
    }
};

RS_COMPONENT(ContactRecorder, "ContactRecorderTest") {}

}  // namespace rs

using namespace rs;
using rstest::TestEngine;

namespace {

struct PhysicsEvents : ::testing::Test {
    TestEngine t;
    Engine& e = t.engine();
    void SetUp() override { rstest::oneStepPerFrame(e); }
};

TEST_F(PhysicsEvents, EnterStayExitOnBothSides) {
    Entity& floor = rstest::box(e, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    auto* floorRec = floor.addComponent<ContactRecorder>();
    Entity& ball = rstest::ball(e, "Ball", {0, 1, 0}, 0.5f);
    auto* ballRec = ball.addComponent<ContactRecorder>();
    t.frames(60);
    // Stops the test here if the log is too short for the indexing below.
    ASSERT_GE(ballRec->log.size(), 2u);
    EXPECT_EQ(ballRec->log[0], "enter Floor");
    EXPECT_EQ(ballRec->log[1], "stay Floor");
    EXPECT_EQ(floorRec->log[0], "enter Ball");
    // The normal points from the other collider towards the receiver.
    EXPECT_GT(ballRec->lastNormal.y, 0.9f);
    EXPECT_LT(floorRec->lastNormal.y, -0.9f);
    EXPECT_GT(ballRec->lastContacts, 0);
    // Lifts the ball 4.5 units clear of the floor. Two frames are enough for the exit to arrive
    // and too few for the ball to fall back and log a second enter.
    ball.getComponent<Rigidbody>()->setPosition({0, 5, 0});
    t.frames(2);
    EXPECT_EQ(ballRec->log.back(), "exit Floor");
    EXPECT_EQ(floorRec->log.back(), "exit Ball");
    EXPECT_EQ(ballRec->count("enter Floor"), 1);
}

TEST_F(PhysicsEvents, TriggersReportEnterStayAndExit) {
    Entity& zone = rstest::box(e, "Zone", {0, 0, 0}, {2, 2, 2});
    zone.getComponent<Collider>()->setTrigger(true);
    auto* zoneRec = zone.addComponent<ContactRecorder>();
    Entity& ball = rstest::ball(e, "Ball", {-3, 0, 0}, 0.25f);
    auto* rb = ball.getComponent<Rigidbody>();
    rb->setUseGravity(false);
    rb->setVelocity({3, 0, 0});
    auto* ballRec = ball.addComponent<ContactRecorder>();
    // The zone ends at x = 1, so the ball must travel 4.25 units from x = -3 before its rim is
    // clear and the exit can come.
    t.frames(120);
    // Comparing the whole log with a single stay works only because the recorder folds repeated
    // stays.
    EXPECT_EQ(zoneRec->log, (std::vector<std::string>{"tenter Ball", "tstay Ball", "texit Ball"}));
    EXPECT_EQ(ballRec->log, (std::vector<std::string>{"tenter Zone", "tstay Zone", "texit Zone"}));
    // It went through: triggers do not push.
    EXPECT_NEAR(rb->velocity().x, 3.0f, 1e-4f);
}

TEST_F(PhysicsEvents, StaticTriggersDoNotReportStaticColliders) {
    Entity& zone = rstest::box(e, "Zone", {0, 0, 0}, {2, 2, 2});
    zone.getComponent<Collider>()->setTrigger(true);
    auto* rec = zone.addComponent<ContactRecorder>();
    // The wall lies wholly inside the zone, but neither has a Rigidbody, so the overlap must stay
    // silent.
    rstest::box(e, "Wall", {0, 0, 0}, {1, 1, 1});
    t.frames(5);
    EXPECT_TRUE(rec->log.empty());
}

TEST_F(PhysicsEvents, ABodyOnAParentHearsItsChildrensContacts) {
    rstest::box(e, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    Entity& root = e.createEntity("Body");
    root.transform().setPosition({0, 1, 0});
    root.addComponent<Rigidbody>();
    auto* rootRec = root.addComponent<ContactRecorder>();
    // The foot has the collider and the root has the body. The one contact with the floor must
    // reach the recorders on both, once each.
    Entity& foot = rstest::box(e, "Foot", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, &root);
    auto* footRec = foot.addComponent<ContactRecorder>();
    t.frames(60);
    EXPECT_EQ(rootRec->count("enter Floor"), 1);
    EXPECT_EQ(footRec->count("enter Floor"), 1);
}

TEST_F(PhysicsEvents, IgnoreCollisionLetsABodyPassThrough) {
    Entity& wall = rstest::box(e, "Wall", {0, 0, 0}, {1, 4, 4});
    Entity& ball = rstest::ball(e, "Ball", {-3, 0, 0}, 0.25f);
    auto* rb = ball.getComponent<Rigidbody>();
    rb->setUseGravity(false);
    rb->setVelocity({5, 0, 0});
    auto* rec = ball.addComponent<ContactRecorder>();
    PhysicsWorld::of(e)->ignoreCollision(*ball.getComponent<Collider>(), *wall.getComponent<Collider>());
    // Asks with the two colliders swapped, since the rule holds for the pair in either order.
    EXPECT_TRUE(PhysicsWorld::of(e)->collisionIgnored(*wall.getComponent<Collider>(),
                                                      *ball.getComponent<Collider>()));
    t.frames(90);
    // The wall spans x from -0.5 to 0.5, so the ball can only get here by passing through it.
    EXPECT_GT(ball.transform().position().x, 2.0f);
    EXPECT_TRUE(rec->log.empty());
}

TEST_F(PhysicsEvents, IgnoringDuringAContactStopsItAtTheNextStep) {
    Entity& wall = rstest::box(e, "Wall", {0, 0, 0}, {1, 4, 4});
    // The ball's rim starts at x = -0.51, a hundredth short of the wall's face, so the contact
    // begins within the first few frames.
    Entity& ball = rstest::ball(e, "Ball", {-0.76f, 0, 0}, 0.25f);
    ball.getComponent<Rigidbody>()->setUseGravity(false);
    auto* rec = ball.addComponent<ContactRecorder>();
    ball.getComponent<Rigidbody>()->setVelocity({1, 0, 0});
    t.frames(5);
    ASSERT_EQ(rec->count("enter Wall"), 1);
    PhysicsWorld::of(e)->ignoreCollision(*ball.getComponent<Collider>(), *wall.getComponent<Collider>());
    // The wall has taken the ball's speed, so it needs a new push to show that the way is open.
    ball.getComponent<Rigidbody>()->setVelocity({1, 0, 0});
    t.frames(60);
    // The exit comes from the new rule, as the ball is heading into the wall and not away from it.
    EXPECT_EQ(rec->count("exit Wall"), 1);
    EXPECT_GT(ball.transform().position().x, 0.0f);
}

TEST_F(PhysicsEvents, AnIgnoreEndsWhenEitherColliderLeaves) {
    PhysicsWorld& w = *PhysicsWorld::of(e);
    Entity& wall = rstest::box(e, "Wall", {0, 0, 0}, {1, 4, 4});
    Collider& wallCollider = *wall.getComponent<Collider>();
    // A gun's worth of shots, each told to pass its shooter, each gone after a while.
    for (int i = 0; i < 50; ++i) {
        Entity& shot = rstest::ball(e, "Shot", {-3, 0, 0}, 0.05f);
        w.ignoreCollision(*shot.getComponent<Collider>(), wallCollider);
        t.frames(1);
        e.destroyImmediate(shot);
    }
    // If rules stayed behind, the loop would have left 50 of them.
    EXPECT_EQ(w.stats().ignoredPairs, 0) << "no rule outlives its collider";

    Entity& ball = rstest::ball(e, "Ball", {-3, 0, 0}, 0.25f);
    auto* rb = ball.getComponent<Rigidbody>();
    rb->setUseGravity(false);
    auto* rec = ball.addComponent<ContactRecorder>();
    w.ignoreCollision(*ball.getComponent<Collider>(), wallCollider);
    // Off and on again with no step between must already end the rule; the check below runs before
    // any frame.
    ball.getComponent<Collider>()->setEnabled(false);
    ball.getComponent<Collider>()->setEnabled(true);
    EXPECT_FALSE(w.collisionIgnored(*ball.getComponent<Collider>(), wallCollider));
    rb->setVelocity({5, 0, 0});
    t.frames(60);
    EXPECT_EQ(rec->count("enter Wall"), 1) << "a collider that came back meets the wall again";
}

TEST_F(PhysicsEvents, LayerMatrixKeepsLayersApart) {
    PhysicsWorld& w = *PhysicsWorld::of(e);
    int dead = e.layerFromName("DeadCharacter");
    int floorLayer = e.layerFromName("Floor");
    // Both names must give valid layer indices before they are used in the layer matrix.
    ASSERT_GE(dead, 0);
    ASSERT_GE(floorLayer, 0);
    w.ignoreLayerCollision(dead, floorLayer);
    // Set as (dead, floor) and asked as (floor, dead): the matrix is symmetric.
    EXPECT_TRUE(w.layerCollisionIgnored(floorLayer, dead));
    Entity& floor = rstest::box(e, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    floor.setLayer(floorLayer);
    Entity& ball = rstest::ball(e, "Ball", {0, 1, 0}, 0.5f);
    ball.setLayer(dead);
    t.frames(60);
    // A ball held by the floor would rest at y = 0.5; below -1 its centre is under the floor's
    // underside.
    EXPECT_LT(ball.transform().position().y, -1.0f);
    w.ignoreLayerCollision(dead, floorLayer, false);
    EXPECT_FALSE(w.layerCollisionIgnored(floorLayer, dead));
}

TEST_F(PhysicsEvents, ALayerChangeTakesEffectAtTheNextStep) {
    PhysicsWorld& w = *PhysicsWorld::of(e);
    int a = e.layerFromName("Weapon"), b = e.layerFromName("Level");
    w.ignoreLayerCollision(a, b);
    Entity& floor = rstest::box(e, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    floor.setLayer(b);
    Entity& ball = rstest::ball(e, "Ball", {0, 0.6f, 0}, 0.5f);
    // The ball is not yet on the ignored layer, so it lands and rests at its radius, 0.5.
    t.frames(30);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
    // The contact already exists at this point, so the change must end it and not just prevent new
    // ones.
    ball.setLayer(a);
    t.frames(30);
    EXPECT_LT(ball.transform().position().y, 0.0f);
}

TEST_F(PhysicsEvents, ADisabledColliderLeavesWithoutAnExitAndComesBackWithAnEnter) {
    Entity& zone = rstest::box(e, "Zone", {0, 0, 0}, {2, 2, 2});
    zone.getComponent<Collider>()->setTrigger(true);
    auto* rec = zone.addComponent<ContactRecorder>();
    Entity& ball = rstest::ball(e, "Ball", {0, 0, 0}, 0.25f);
    // Without gravity the ball stays at the zone's centre, so only switching its collider can
    // change the reports.
    ball.getComponent<Rigidbody>()->setUseGravity(false);
    t.frames(3);
    EXPECT_EQ(rec->count("tenter Ball"), 1);
    ball.getComponent<Collider>()->setEnabled(false);
    t.frames(3);
    // Being disabled is not reported as leaving, so a receiver that pairs enters with exits will
    // see two enters in a row here.
    EXPECT_EQ(rec->count("texit Ball"), 0);
    ball.getComponent<Collider>()->setEnabled(true);
    t.frames(3);
    EXPECT_EQ(rec->count("tenter Ball"), 2);
}

TEST_F(PhysicsEvents, AReceiverMayDestroyWhatItTouched) {
    rstest::box(e, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    Entity& a = rstest::ball(e, "A", {0, 0.6f, 0}, 0.5f);
    auto* rec = a.addComponent<ContactRecorder>();
    rec->destroyOtherOnEnter = true;
    Entity& b = rstest::box(e, "Floor2", {0, -0.5f, 5}, {2, 1, 2});
    (void)b;
    // The floor is destroyed in the first enter report; the remaining frames show that stepping
    // goes on without it.
    t.frames(10);
    EXPECT_EQ(rec->count("enter Floor"), 1);
    // The entity is gone from the engine, not merely out of the contact.
    EXPECT_EQ(e.find("Floor"), nullptr);
}

TEST_F(PhysicsEvents, ChangingAColliderIntoATriggerEndsTheContact) {
    rstest::box(e, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    Entity& ball = rstest::ball(e, "Ball", {0, 0.5f, 0}, 0.5f);
    auto* rec = ball.addComponent<ContactRecorder>();
    // Switching to kinematic and back before the first step must leave a normal dynamic body that
    // still reports its contact.
    ball.getComponent<Rigidbody>()->setKinematic(true);
    ball.getComponent<Rigidbody>()->setKinematic(false);
    t.frames(5);
    EXPECT_EQ(rec->count("enter Floor"), 1);
    // The ball still overlaps the floor, so one change must give two reports: the solid contact
    // ends with an exit and the same pair begins again as a trigger.
    ball.getComponent<Collider>()->setTrigger(true);
    t.frames(3);
    EXPECT_EQ(rec->count("exit Floor"), 1);
    EXPECT_EQ(rec->count("tenter Floor"), 1);
}

}  // namespace
