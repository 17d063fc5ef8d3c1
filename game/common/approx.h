#pragma once
// Float comparisons the game's timers and fades rely on.
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace game {

// Equal up to rounding: a relative tolerance of one part in a million, and a tiny absolute one so
// that a value fading toward 0 counts as 0 before it reaches the denormal range.
inline bool Approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), FLT_MIN * 8);
}

// The body temperature of fighters: 1 is neutral. A sum of hot and cold changes rarely lands on
// exactly 1 in floats, and a neutral body must not keep taking temperature damage; within this
// distance of 1 it is neutral.
inline constexpr float kNeutralTemperatureTolerance = 1e-4f;
inline bool NearNeutralTemperature(float t) {
    return std::abs(t - 1.0f) < kNeutralTemperatureTolerance;
}

}  // namespace game
