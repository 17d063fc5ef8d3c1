// The lights the GL backend hands its lit shader: every directional light lights the scene (a
// storm's flash beside the sun), the first is the sky's sun, and the caps hold.
#include <gtest/gtest.h>

#include "platform/backend/gl/gl_lights.h"

namespace {

rs::LightData light(rs::LightType type, rs::Vec3 dir, rs::Color color, float intensity) {
    rs::LightData d;
    d.type = type;
    d.direction = dir;
    d.position = dir * 10.0f;
    d.color = color;
    d.intensity = intensity;
    d.range = 18;
    return d;
}

TEST(GlLights, EveryDirectionalLightLightsAndTheFirstIsTheSun) {
    using rs::LightType;
    const std::vector<rs::LightData> frame = {
        light(LightType::Directional, {0, -2, 0}, {1, 0.9f, 0.8f, 1}, 1.2f),   // the sun
        light(LightType::Point, {1, 0, 0}, {0.5f, 0.5f, 1, 1}, 0.35f),         // a drifting light
        light(LightType::Directional, {0, -1, 1}, {0.8f, 0.85f, 1, 1}, 2.5f),  // a lightning flash
    };
    const rs::gl::LitLights lit = rs::gl::packLights(frame);
    ASSERT_EQ(lit.directionalDir.size(), 2u);
    EXPECT_EQ(lit.sunDir, rs::Vec3(0, -1, 0));
    EXPECT_EQ(lit.directionalDir[0], rs::Vec3(0, -1, 0));
    EXPECT_NEAR(glm::length(lit.directionalDir[1] - glm::normalize(rs::Vec3(0, -1, 1))), 0, 1e-6);
    EXPECT_NEAR(glm::length(lit.directionalColor[1] - rs::Vec3(2.0f, 2.125f, 2.5f)), 0, 1e-5)
        << "colour times intensity";
    ASSERT_EQ(lit.pointPos.size(), 1u);
    EXPECT_EQ(lit.pointPos[0], rs::Vec4(10, 0, 0, 18));
    EXPECT_NEAR(lit.pointColor[0].z, 0.35f, 1e-6);

    // Without a directional light the sky keeps a default sun and nothing lights from afar.
    const rs::gl::LitLights none = rs::gl::packLights({frame[1]});
    EXPECT_TRUE(none.directionalDir.empty());
    EXPECT_NEAR(glm::length(none.sunDir), 1, 1e-6);

    // The shader's arrays hold four directional and eight point lights; the rest are left out.
    std::vector<rs::LightData> many;
    for (int i = 0; i < 6; ++i) many.push_back(light(LightType::Directional, {0, -1, 0}, {1, 1, 1, 1}, 1));
    for (int i = 0; i < 10; ++i) many.push_back(light(LightType::Point, {1, 0, 0}, {1, 1, 1, 1}, 1));
    const rs::gl::LitLights capped = rs::gl::packLights(many);
    EXPECT_EQ(capped.directionalDir.size(), rs::gl::LitLights::kMaxDirectional);
    EXPECT_EQ(capped.pointPos.size(), rs::gl::LitLights::kMaxPoint);
}

}  // namespace
