#pragma once
#include "platform/core/detail/internal.h"
// What the lit shader gets of a frame's lights. Every directional light lights the scene (a storm's
// flash beside the sun must show), up to kMaxDirectional of them, and up to kMaxPoint point
// lights; the first directional light is also the sun the sky draws.
#include <cstddef>
#include <vector>

#include "platform/rendering/rendering.h"

namespace rs::gl {

struct LitLights {
    static constexpr size_t kMaxDirectional = 4;
    static constexpr size_t kMaxPoint = 8;
    Vec3 sunDir{0};                      // the way the sky's sun shines (a default without one)
    std::vector<Vec3> directionalDir;    // the way each directional light shines, normalised
    std::vector<Vec3> directionalColor;  // its colour times its intensity
    std::vector<Vec4> pointPos;          // position, range
    std::vector<Vec3> pointColor;        // colour times intensity
};

LitLights packLights(const std::vector<LightData>& lights);

}  // namespace rs::gl
