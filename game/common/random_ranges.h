#pragma once
// The game's random ranges: a whole-number range includes its lower end and excludes its upper
// end; a real-number range includes both ends.
#include "platform/core/random.h"

namespace game {
// min <= result < max (min when max <= min).
inline int RandomRange(rs::Random& random, int min, int max) {
    return random.range(min, max);
}
// min <= result <= max.
inline float RandomRange(rs::Random& random, float min, float max) {
    return random.range(min, max);
}
inline float RandomValue(rs::Random& random) {
    return random.value();
}
}  // namespace game
