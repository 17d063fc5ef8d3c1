// Transforms: Euler angles as the game reads them, own axes, hierarchy and space conversions.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace {

// Rotations and positions are compared component by component within a small tolerance, since
// float trigonometry rarely lands on exact values. The first test checks the angle conversions
// alone; the others build small hierarchies in an engine and read back world and local values
// after turning, moving and re-parenting. Later steps in the hierarchy test build on the poses
// left by earlier ones, so their order matters.
void expectVec(const rs::Vec3& a, const rs::Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerRoundTripsInto0To360) {
    const rs::Vec3 cases[] = {{0, 0, 0},     {10, 20, 30}, {0, 359.5f, 0},
                              {350, 45, 10}, {0, 25, 0},   {80, 200, 300}};
    for (const rs::Vec3& c : cases) {
        rs::Vec3 back = rs::math::toEuler(rs::math::fromEuler(c));
        // The comparison does not wrap: an angle of 0 that came back as 359.999 would fail. The
        // tolerance is looser than the default because these are degrees after a trip through a
        // quaternion.
        expectVec(back, c, 2e-3f);
    }
    // Negative input angles come back wrapped.
    expectVec(rs::math::toEuler(rs::math::fromEuler({0, -30, 0})), {0, 330, 0}, 2e-3f);
    // Yaw turns forward towards +x.
    expectVec(rs::math::fromEuler({0, 90, 0}) * rs::math::kForward, {1, 0, 0});
    // Pitch down (positive x) turns forward towards -y.
    expectVec(rs::math::fromEuler({90, 0, 0}) * rs::math::kForward, {0, -1, 0});
}

TEST(Transform, HierarchyAxesAndConversions) {
    rstest::TestEngine te({.loadProject = false, .installModules = false});
    rs::Engine& e = te.engine();
    rs::Entity& heli = e.createEntity("Heli");
    rs::Entity& seat = e.createEntity("Seat", &heli);
    heli.transform().setPosition({0, 10, 0});
    seat.transform().setLocalPosition({0, 0, 5});
    heli.transform().rotate({0, 1, 0}, 90);
    // The quarter turn about y carries the local offset (0, 0, 5) to (5, 0, 0), and the parent's
    // height adds 10.
    expectVec(seat.transform().position(), {5, 10, 0});
    expectVec(seat.transform().forward(), {1, 0, 0});
    expectVec(seat.transform().right(), {0, 0, -1});
    expectVec(seat.transform().up(), {0, 1, 0});
    // The inverse takes off the position first, leaving (5, 0, 0), then undoes the turn.
    expectVec(heli.transform().inverseTransformPoint({5, 10, 0}), {0, 0, 5});
    // A direction is turned but not shifted, so the height of 10 does not appear.
    expectVec(heli.transform().transformDirection({0, 0, 1}), {1, 0, 0});
    EXPECT_NEAR(seat.transform().eulerAngles().y, 90, 1e-3);

    // Re-parenting with and without keeping the world pose.
    rs::Entity& ground = e.createEntity("Ground");
    ground.transform().setPosition({100, 0, 0});
    // Keeping the world pose rewrites the local one: x becomes 5 - 100 = -95.
    seat.transform().setParent(&ground.transform(), true);
    expectVec(seat.transform().position(), {5, 10, 0});
    seat.transform().setParent(&heli.transform(), false);
    // With false the local numbers are kept as they were under Ground, so it is the world pose
    // that jumps.
    expectVec(seat.transform().localPosition(), {-95, 10, 0});
    EXPECT_EQ(heli.transform().childCount(), 1u);
    EXPECT_EQ(heli.transform().find("Seat"), &seat.transform());
    EXPECT_EQ(heli.transform().child(0), &seat.transform());
    // A cycle is refused with one log line.
    heli.transform().setParent(&seat.transform());
    EXPECT_EQ(heli.transform().parent(), nullptr);
    EXPECT_TRUE(e.log().contains("under its own child"));

    // Look-at with an up vector, and translation along own axes.
    rs::Entity& cam = e.createEntity("Cam");
    cam.transform().lookAt({0, 0, -10});
    expectVec(cam.transform().forward(), {0, 0, -1});
    // Translation follows the camera's own axes: 2 along a forward of -z ends at z = -2.
    cam.transform().translate({0, 0, 2});
    expectVec(cam.transform().position(), {0, 0, -2});
    cam.transform().rotate({0, 90, 0}, rs::Space::World);
    expectVec(cam.transform().forward(), {-1, 0, 0});
}

TEST(Transform, ParentActivationPropagates) {
    rstest::TestEngine te({.loadProject = false, .installModules = false});
    rs::Engine& e = te.engine();
    rs::Entity& a = e.createEntity("A");
    rs::Entity& b = e.createEntity("B", &a);
    rs::Entity& c = e.createEntity("C", &b);
    b.setActive(false);
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_TRUE(c.activeSelf());
    // Leaving the inactive B for the active A must refresh the inherited state at once; C's own
    // flag was never cleared.
    c.transform().setParent(&a.transform());
    EXPECT_TRUE(c.activeInHierarchy());
}

}  // namespace
