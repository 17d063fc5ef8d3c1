// Ray casts, sweeps and overlaps.
#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "support/test_engine.h"
#include "tests/platform/allocation_counter.h"
#include "tests/platform/physics/physics_test_util.h"

using namespace rs;
using rstest::TestEngine;

namespace {

// Exercises the physics world's ray casts, sweeps and overlaps against small scenes with known
// distances. The fixture gives each test its own engine and takes the world from it; members
// initialise in declaration order, so the engine must stay declared before the two references.
// Tests place colliders and query them without advancing a frame themselves, so changes to
// colliders, layers and active state have to show in the next query. Results go into caller-owned
// hits or fixed buffers, whose size caps how many are returned.
struct PhysicsQueries : ::testing::Test {
    TestEngine t;
    Engine& e = t.engine();
    PhysicsWorld& w = *PhysicsWorld::of(e);
};

TEST_F(PhysicsQueries, RaycastReportsTheNearestHit) {
    rstest::box(e, "Near", {0, 0, 5}, {2, 2, 2});
    rstest::box(e, "Far", {0, 0, 10}, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(w.raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.entity()->name(), "Near");
    // The box is centred at z = 5 with size 2, so its near face is at z = 4 and its normal faces
    // back along the ray. The 3.9 cast below stops just short of that face.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_FALSE(w.raycast({0, 0, 0}, {0, 0, 1}, 3.9f));
    EXPECT_FALSE(w.raycast({0, 0, 0}, {0, 0, -1}));
}

TEST_F(PhysicsQueries, ARayThatStartsInsideAColliderDoesNotReportIt) {
    rstest::box(e, "Around", {0, 0, 0}, {2, 2, 2});
    rstest::box(e, "Wall", {0, 0, 5}, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(w.raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.entity()->name(), "Wall");
    Entity& cap = e.createEntity("Soldier");
    cap.addComponent<CapsuleCollider>();
    cap.transform().setPosition({0, 0, -5});
    // The ray leaves from the capsule's own position, half a unit up. The first collider it may
    // report is Around, whose near face at z = -1 comes before Wall's at z = 4.
    ASSERT_TRUE(w.raycast({0, 0.5f, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.entity()->name(), "Around");
}

TEST_F(PhysicsQueries, LayerMasksAndExclusion) {
    Entity& a = rstest::box(e, "A", {0, 0, 3}, {1, 1, 1});
    rstest::box(e, "B", {0, 0, 6}, {1, 1, 1});
    a.setLayer(8);
    RaycastHit hit;
    QueryFilter f;
    // Every layer bit except 8 is set, so A is passed over although it is nearer.
    f.layerMask = ~(1u << 8);
    ASSERT_TRUE(w.raycast({0, 0, 0}, {0, 0, 1}, hit, kInfinity, f));
    EXPECT_EQ(hit.entity()->name(), "B");
    // Starting from a fresh filter clears the mask, so here it is the exclusion that hides A.
    f = QueryFilter{};
    f.exclude = a.getComponent<Collider>();
    ASSERT_TRUE(w.raycast({0, 0, 0}, {0, 0, 1}, hit, kInfinity, f));
    EXPECT_EQ(hit.entity()->name(), "B");
    // Layer 2 ("Ignore Raycast") is skipped by default.
    a.setLayer(2);
    ASSERT_TRUE(w.raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.entity()->name(), "B");
}

TEST_F(PhysicsQueries, TriggerRulePerQueryWithTheProjectDefault) {
    Entity& trig = rstest::box(e, "Trigger", {0, 0, 3}, {1, 1, 1});
    trig.getComponent<Collider>()->setTrigger(true);
    rstest::box(e, "Solid", {0, 0, 6}, {1, 1, 1});
    RaycastHit hit;
    EXPECT_TRUE(w.queriesHitTriggers());
    ASSERT_TRUE(w.raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.entity()->name(), "Trigger");
    QueryFilter ignore;
    ignore.triggers = QueryTriggers::Ignore;
    ASSERT_TRUE(w.raycast({0, 0, 0}, {0, 0, 1}, hit, kInfinity, ignore));
    EXPECT_EQ(hit.entity()->name(), "Solid");
    // With the world default off, a cast without a filter passes the trigger, while the filter
    // below that says Hit still overrides the default.
    w.setQueriesHitTriggers(false);
    ASSERT_TRUE(w.raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.entity()->name(), "Solid");
    QueryFilter force;
    force.triggers = QueryTriggers::Hit;
    ASSERT_TRUE(w.raycast({0, 0, 0}, {0, 0, 1}, hit, kInfinity, force));
    EXPECT_EQ(hit.entity()->name(), "Trigger");
}

TEST_F(PhysicsQueries, RaycastAllIsSortedAndOnePerCollider) {
    // Boxes are created from far to near, at z = 10, 8, 6, 4 and 2, so creation order can't pass
    // for distance order: B4, made last, must come first.
    for (int i = 0; i < 5; ++i)
        rstest::box(e, "B" + std::to_string(i), {0, 0, 10.0f - 2.0f * static_cast<float>(i)}, {1, 1, 1});
    RaycastHit hits[8];
    int n = w.raycastAll({0, 0, 0}, {0, 0, 1}, hits);
    ASSERT_EQ(n, 5);
    for (int i = 1; i < n; ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);
    EXPECT_EQ(hits[0].entity()->name(), "B4");
    RaycastHit two[2];
    // Five boxes lie on the ray but only two slots exist. They must hold the nearest two, B4 and
    // B3, not the first two found.
    EXPECT_EQ(w.raycastAll({0, 0, 0}, {0, 0, 1}, two), 2);
    EXPECT_EQ(two[1].entity()->name(), "B3");
}

TEST_F(PhysicsQueries, LargeBuffersFillUp) {
    for (int i = 0; i < 100; ++i)
        rstest::box(e, "B" + std::to_string(i), {0, 0, 2.0f + static_cast<float>(i)}, {0.5f, 0.5f, 0.5f});
    std::vector<RaycastHit> hits(120);
    EXPECT_EQ(w.raycastAll({0, 0, 0}, {0, 0, 1}, hits), 100);
    EXPECT_EQ(hits[99].entity()->name(), "B99");
    std::vector<Collider*> out(120);
    // The size argument is half extents: 50 ± 60 spans z = -10 to 110 and covers all the boxes,
    // which sit at z = 2 to 101.
    EXPECT_EQ(w.overlapBox({0, 0, 50}, {1, 1, 60}, Quat(1, 0, 0, 0), out), 100);
    EXPECT_EQ(out[0]->entity().name(), "B0");
    EXPECT_EQ(out[99]->entity().name(), "B99");
}

TEST_F(PhysicsQueries, ADisabledOrDestroyedColliderIsInvisibleAtOnce) {
    Entity& a = rstest::box(e, "A", {0, 0, 3}, {1, 1, 1});
    Entity& b = rstest::box(e, "B", {0, 0, 6}, {1, 1, 1});
    RaycastHit hit;
    a.getComponent<Collider>()->setEnabled(false);
    ASSERT_TRUE(w.raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.entity(), &b);
    a.getComponent<Collider>()->setEnabled(true);
    ASSERT_TRUE(w.raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.entity(), &a);
    e.destroy(a);        // at the end of the frame ...
    a.setActive(false);  // ... but deactivation is immediate
    ASSERT_TRUE(w.raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.entity(), &b);
    e.destroyImmediate(b);
    // This form takes no hit argument, so hit still refers to B's collider from the cast before.
    // The next check relies on that.
    EXPECT_FALSE(w.raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_FALSE(hit.collider);  // the kept hit reads as empty once its collider is gone
}

TEST_F(PhysicsQueries, SphereAndCapsuleCasts) {
    rstest::box(e, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    RaycastHit hit;
    ASSERT_TRUE(w.sphereCast({0, 5, 0}, 0.5f, {0, -1, 0}, hit));
    // The distance is how far the sphere's centre travels, not how far away the contact is: from y
    // = 5 it stops at y = 0.5, its radius above the floor. The contact point itself lies on the
    // floor at y = 0.
    EXPECT_NEAR(hit.distance, 4.5f, 0.02f);
    EXPECT_NEAR(hit.point.y, 0.0f, 0.02f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_FALSE(w.sphereCast({0, 5, 0}, 0.5f, {0, -1, 0}, hit, 4.0f));
    rstest::box(e, "Wall", {5, 1, 0}, {1, 2, 10});
    // The two points are the centres of the capsule's end caps, so its lowest point is 0.6 - 0.5 =
    // 0.1 and it clears the floor. Its side starts at x = 0.5 and meets the wall's face at x = 4.5
    // after 4 units.
    ASSERT_TRUE(w.capsuleCast({0, 0.6f, 0}, {0, 1.6f, 0}, 0.5f, {1, 0, 0}, hit));
    EXPECT_EQ(hit.entity()->name(), "Wall");
    EXPECT_NEAR(hit.distance, 4.0f, 0.02f);
    // The all-hits form reports what the shape already touches at distance 0.
    RaycastHit hits[4];
    // The sphere reaches down to y = -0.3, so it already overlaps the floor before moving.
    int n = w.sphereCastAll({0, 0.2f, 0}, 0.5f, {1, 0, 0}, hits, 10);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(hits[0].entity()->name(), "Floor");
    EXPECT_EQ(hits[0].distance, 0);
    EXPECT_EQ(hits[1].entity()->name(), "Wall");
}

TEST_F(PhysicsQueries, OverlapsComeInRegistrationOrder) {
    rstest::box(e, "First", {2, 0, 0}, {1, 1, 1});
    rstest::ball(e, "Second", {-1, 0, 0}, 0.5f, false);
    rstest::box(e, "Outside", {10, 0, 0}, {1, 1, 1});
    rstest::box(e, "Third", {0, 2, 0}, {1, 1, 1});
    Collider* out[8];
    // Second is the closest to the query's centre, yet it's expected after First: overlap results
    // follow registration, unlike the sorted ray hits.
    int n = w.overlapSphere({0, 0, 0}, 2.0f, out);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(out[0]->entity().name(), "First");
    EXPECT_EQ(out[1]->entity().name(), "Second");
    EXPECT_EQ(out[2]->entity().name(), "Third");
    EXPECT_TRUE(w.checkSphere({10, 0, 0}, 0.1f));
    EXPECT_FALSE(w.checkSphere({10, 3, 0}, 0.1f));
    EXPECT_EQ(w.overlapBox({0, 2, 0}, {0.1f, 0.1f, 0.1f}, Quat(1, 0, 0, 0), out), 1);
    // This thin capsule runs along the x axis from -5 to 5. It crosses First and Second, but Third
    // starts at y = 1.5 and Outside at x = 9.5.
    EXPECT_EQ(w.overlapCapsule({-5, 0, 0}, {5, 0, 0}, 0.1f, out), 2);
}

TEST_F(PhysicsQueries, QueriesOnABodysChildrenTestEachCollidersLayer) {
    Entity& root = e.createEntity("Body");
    root.addComponent<Rigidbody>()->setUseGravity(false);
    Entity& a = rstest::box(e, "A", {0, 0, 3}, {1, 1, 1}, &root);
    rstest::box(e, "B", {0, 0, 6}, {1, 1, 1}, &root);
    a.setLayer(9);
    RaycastHit hit;
    QueryFilter f;
    // A and B hang under the same body, so the mask must be tested per collider. Rejecting the
    // whole body because of A's layer would lose B as well.
    f.layerMask = ~(1u << 9);
    ASSERT_TRUE(w.raycast({0, 0, 0}, {0, 0, 1}, hit, kInfinity, f));
    EXPECT_EQ(hit.entity()->name(), "B");
    // hit.entity() is the child that carries the collider, while bodyEntity() is the parent that
    // carries the rigidbody.
    EXPECT_EQ(hit.bodyEntity(), &root);
}

TEST_F(PhysicsQueries, MeshCollidersFromBoxesAndPrimitives) {
    Entity& m = e.createEntity("Mesh");
    auto* mc = m.addComponent<MeshCollider>();
    // Bounds takes a centre and half extents, so the first box spans z = 4 to 6 and is met at
    // distance 4.
    mc->setBoxes({Bounds{{0, 0, 5}, {1, 1, 1}}, Bounds{{0, 0, 10}, {1, 1, 1}}});
    RaycastHit hits[4];
    ASSERT_EQ(w.raycastAll({0, 0, 0}, {0, 0, 1}, hits), 1);  // one collider, nearest triangle
    EXPECT_NEAR(hits[0].distance, 4.0f, 1e-3f);
    EXPECT_GE(hits[0].triangleIndex, 0);
    Entity& p = e.createEntity("Plane");
    p.transform().setPosition({0, -3, 0});
    p.addComponent<MeshCollider>()->setPrimitive("Plane");
    RaycastHit hit;
    // The ray goes down at z = 1, clear of the mesh boxes that begin at z = 4, so only the plane
    // at y = -3 is in its way.
    ASSERT_TRUE(w.raycast({1, 0, 1}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.entity(), &p);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
}

TEST_F(PhysicsQueries, BufferFormsAllocateNothing) {
    if (!rstest::countsAllocations()) GTEST_SKIP() << "allocations are not counted under the sanitizers";
    // Twenty boxes on the z axis exceed the eight-slot buffers, so the run also covers a ray with
    // more hits than room.
    for (int i = 0; i < 20; ++i)
        rstest::box(e, "B" + std::to_string(i), {0, 0, 3.0f + 2.0f * static_cast<float>(i)}, {1, 1, 1});
    // Two colliders under one body put a multi-collider body in the path of the casts along x.
    Entity& root = e.createEntity("Body");
    root.addComponent<Rigidbody>()->setUseGravity(false);
    rstest::box(e, "C1", {3, 0, 0}, {1, 1, 1}, &root);
    rstest::box(e, "C2", {3, 0, 2}, {1, 1, 1}, &root);
    RaycastHit hits[8];
    Collider* out[8];
    RaycastHit one;
    auto run = [&] {
        w.raycast({0, 0, 0}, {0, 0, 1}, one);
        w.raycastAll({0, 0, 0}, {0, 0, 1}, hits);
        w.raycast({0, 0, 0}, {1, 0, 0}, one);
        w.sphereCast({0, 0, 0}, 0.3f, {0, 0, 1}, one);
        w.sphereCastAll({0, 0, 0}, 0.3f, {0, 0, 1}, hits);
        w.capsuleCastAll({0, -0.5f, 0}, {0, 0.5f, 0}, 0.3f, {1, 0, 0}, hits);
        w.overlapSphere({0, 0, 4}, 3, out);
        w.overlapSphere({3, 0, 1}, 3, out);
    };
    // The first run may allocate while scratch storage grows, so it has to come before the count
    // is read.
    run();  // warm the world's scratch space
    long before = rstest::allocationCount();
    // Repeating the same queries means that even one allocation per call would show in the
    // difference.
    for (int i = 0; i < 10; ++i) run();
    EXPECT_EQ(rstest::allocationCount() - before, 0);
}

}  // namespace
