#pragma once
// Seedable random source (xoshiro128**): the same seed gives the same sequence on every machine.
#include <cstdint>

#include "platform/core/math.h"

namespace rs {

class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint32_t nextU32();
    // Whole numbers in [min, max); returns min when max <= min.
    int range(int min, int max);
    // Reals in [min, max], both ends included.
    float range(float min, float max);
    float value();  // [0, 1], both ends included
    Vec3 insideUnitSphere();
    Vec3 onUnitSphere();
    Vec2 insideUnitCircle();
    Quat rotationUniform();

private:
    uint32_t s_[4];
};

// Two-dimensional gradient noise in about [0, 1], smooth in x and y; 0.5 on whole-number points.
float perlinNoise(float x, float y);

}  // namespace rs
