/*
 * Splits a frame's lights into parallel arrays for the lit shader, scaling colour by intensity and
 * dropping lights beyond the limits in list order.
 */
#include "platform/backend/gl/gl_lights.h"

namespace rs::gl {

LitLights packLights(const std::vector<LightData>& lights) {
    LitLights out;
    out.sunDir = glm::normalize(Vec3(-0.4f, -1, 0.3f));
    for (const LightData& l : lights) {
        const Vec3 c = Vec3(l.color.r, l.color.g, l.color.b) * l.intensity;
        if (l.type == LightType::Directional && out.directionalDir.size() < LitLights::kMaxDirectional) {
            const Vec3 dir = glm::normalize(l.direction);
            // Only the first directional light replaces the default sun direction; later ones
            // still light the scene.
            if (out.directionalDir.empty()) out.sunDir = dir;
            out.directionalDir.push_back(dir);
            out.directionalColor.push_back(c);
        } else if (l.type == LightType::Point && out.pointPos.size() < LitLights::kMaxPoint) {
            out.pointPos.emplace_back(l.position, l.range);
            out.pointColor.push_back(c);
        }
    }
    return out;
}

}  // namespace rs::gl
