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

// A temperature after a hot (+) or cold (-) change: kept within 0..threshold, and snapped to 1 when
// it lands near neutral.
inline float ChangedTemperature(float temperature, float change, float threshold) {
    const float t = std::clamp(temperature + change, 0.0f, std::max(0.0f, threshold));
    return NearNeutralTemperature(t) ? 1.0f : t;
}

// One frame of the temperature clock shared by every fighter and prop: snaps a near-neutral
// temperature to 1 and, while it is not neutral, says when the once-a-second damage tick is due.
inline bool TemperatureTickDue(float& temperature, float& timer, float dt) {
    if (NearNeutralTemperature(temperature)) temperature = 1;
    if (temperature == 1) return false;
    if (timer >= 1) {
        timer = 0;
        return true;
    }
    timer += dt;
    return false;
}

}  // namespace game
