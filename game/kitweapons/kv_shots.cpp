/*
 * Builds the ray filter for shots and measures angles between directions.
 */
#include "game/kitweapons/kv_shots.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "game/common/tags.h"
#include "platform/core/engine.h"

namespace game::kv {

uint32_t ShotLayers(rs::Engine& engine) {
    uint32_t layers = rs::kDefaultQueryLayers;
    const int bullets = engine.layerFromName(tags::Bullets);
    // A negative index means there is no such layer, and shifting by it would be undefined.
    if (bullets >= 0) layers &= ~(1u << bullets);
    return layers;
}

rs::QueryFilter ShotFilter(uint32_t layers, const rs::Collider* exclude) {
    rs::QueryFilter filter;
    filter.layerMask = layers;
    filter.triggers = rs::QueryTriggers::Ignore;
    filter.exclude = exclude;
    return filter;
}

float AngleBetween(const rs::Vec3& a, const rs::Vec3& b) {
    const float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return 0;
    // Rounding can push the quotient past 1, where acos returns NaN.
    const float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c) * rs::math::kRadToDeg;
}

}  // namespace game::kv
