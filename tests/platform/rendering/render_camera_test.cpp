// Cameras: the view convention (looking along the own +z), rays, viewport points, split-screen
// rectangles and the main-camera rule.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"
#include "support/test_engine.h"

namespace {

// Puts a camera on an entity, drives its conversions between world, viewport, screen and clip
// space, and compares the results with the entity's own transform axes. The expected directions
// come from that transform instead of fixed numbers, so one test body serves differently turned
// cameras. Other tests fix the split-screen arithmetic, the choice of main camera and the parallel
// rays of an orthographic view. Vectors are compared per component within a small tolerance, since
// rotations and matrix inverses round.
void expectNear(const rs::Vec3& a, const rs::Vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct Pose {
    rs::Vec3 position, euler;
};

class CameraPoses : public ::testing::TestWithParam<Pose> {};

TEST_P(CameraPoses, LooksAlongItsOwnForwardWithRightOnTheRight) {
    rstest::TestEngine t;
    rs::Entity& e = t->createEntity("Cam");
    e.transform().setPosition(GetParam().position);
    e.transform().setEulerAngles(GetParam().euler);
    auto* cam = e.addComponent<rs::Camera>();
    const rs::Transform& tr = e.transform();

    // The z of a viewport point is the distance along the view direction, so a point 7 units ahead
    // comes back as the centre with z = 7.
    rs::Vec3 ahead = cam->worldToViewportPoint(tr.position() + tr.forward() * 7.0f);
    expectNear(ahead, {0.5f, 0.5f, 7});
    EXPECT_GT(cam->worldToViewportPoint(tr.position() + tr.forward() * 7.0f + tr.right()).x, 0.5f);
    EXPECT_GT(cam->worldToViewportPoint(tr.position() + tr.forward() * 7.0f + tr.up()).y, 0.5f);

    // GL clip space agrees: in front means inside the depth range, right means positive x.
    rs::Vec4 clip = cam->viewProjection() * rs::Vec4(tr.position() + tr.forward() * 7.0f + tr.right(), 1);
    EXPECT_GT(clip.x / clip.w, 0);
    EXPECT_GT(clip.z / clip.w, -1);
    EXPECT_LT(clip.z / clip.w, 1);

    rs::CameraRay centre = cam->viewportPointToRay({0.5f, 0.5f});
    expectNear(centre.direction, tr.forward());

    // Round trips through viewport and screen points.
    for (rs::Vec3 v : {rs::Vec3(0.1f, 0.9f, 3), rs::Vec3(0.75f, 0.2f, 12), rs::Vec3(0.5f, 0.5f, 0.5f)}) {
        rs::Vec3 w = cam->viewportToWorldPoint(v);
        expectNear(cam->worldToViewportPoint(w), v);
        rs::Vec3 s = cam->worldToScreenPoint(w);
        rs::CameraRay ray = cam->screenPointToRay({s.x, s.y});
        // Projecting onto the ray gives the distance to w wherever the ray starts, at the eye or
        // on the near plane. It relies on a direction of unit length.
        float along = glm::dot(w - ray.origin, ray.direction);
        expectNear(ray.point(along), w, 2e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Poses, CameraPoses,
                         ::testing::Values(Pose{{0, 0, 0}, {0, 0, 0}}, Pose{{3, 2, -5}, {0, 90, 0}},
                                           Pose{{0, 10, 0}, {60, 30, 0}}, Pose{{-4, 1, 8}, {-20, 200, 0}}));

TEST(Camera, ViewportRectangleSplitsTheScreen) {
    rstest::TestEngine t;
    t->setScreenSize(1280, 720);
    auto* cam = t->createEntity("Cam").addComponent<rs::Camera>();
    // The rectangle is in fractions of the screen, measured from the lower left: x = 0.5 * 1280 =
    // 640 and height = 0.5 * 720 = 360. Its centre is therefore pixel (640 + 320, 180).
    cam->rect = {0.5f, 0, 0.5f, 0.5f};
    rs::PixelRect r = cam->pixelRect();
    EXPECT_FLOAT_EQ(r.x, 640);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.width, 640);
    EXPECT_FLOAT_EQ(r.height, 360);
    EXPECT_NEAR(cam->aspect(), 640.0f / 360.0f, 1e-5f);
    // The centre of the lower right quarter is the centre of that camera's view.
    rs::CameraRay ray = cam->screenPointToRay({960, 180});
    expectNear(ray.direction, cam->transform().forward());
}

TEST(Camera, MainIsTheEnabledTaggedCameraOfLowestDepth) {
    rstest::TestEngine t;
    t.loadScene(R"({"entities": [
        {"name": "Untagged", "components": [{"type": "Camera", "depth": -5}]},
        {"name": "Deep", "tag": "MainCamera", "components": [{"type": "Camera", "depth": 3}]},
        {"name": "Near", "tag": "MainCamera", "components": [{"type": "Camera", "depth": 1}]}]})");
    rs::Camera* main = rs::Camera::main(t.engine());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->entity().name(), "Near");
    // Disabling the component and deactivating the entity both take a camera out of the choice.
    // Once Near and Deep are gone the result is null: the untagged camera is no fallback, although
    // its depth of -5 is the lowest.
    main->setEnabled(false);
    EXPECT_EQ(rs::Camera::main(t.engine())->entity().name(), "Deep");
    t->find("Deep")->setActive(false);
    EXPECT_EQ(rs::Camera::main(t.engine()), nullptr);
}

TEST(Camera, OrthographicRaysAreParallel) {
    rstest::TestEngine t;
    auto* cam = t->createEntity("Cam").addComponent<rs::Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 4;
    rs::CameraRay a = cam->viewportPointToRay({0, 0}), b = cam->viewportPointToRay({1, 1});
    expectNear(a.direction, b.direction);
    // The orthographic size is half the view's height, so the rays from the bottom and top edges
    // start 2 * 4 = 8 units apart.
    EXPECT_NEAR(b.origin.y - a.origin.y, 8, 1e-4f);
}

}  // namespace
