#pragma once
// The colour blend of the HUD colour animators: a straight mix, the weight clamped to 0..1.
#include "platform/core/math.h"

namespace game::kv {

inline rs::Color BlendColor(const rs::Color& from, const rs::Color& to, float weight) {
    const float w = rs::math::clamp01(weight);
    return {from.r + (to.r - from.r) * w, from.g + (to.g - from.g) * w, from.b + (to.b - from.b) * w,
            from.a + (to.a - from.a) * w};
}

}  // namespace game::kv
