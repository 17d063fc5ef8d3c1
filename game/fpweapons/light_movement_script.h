#pragma once
// A light that drifts around where it started (never more than a unit away) and flickers between
// two intensities along a noise curve.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace game {

class LightMovementScript : public rs::Component {
public:
    rs::Vec3 StartPos{0};
    rs::Vec3 randomPos{0};
    float minIntensity = 0.25f;
    float maxIntensity = 0.5f;
    float random = 0;
    float TimeSinceRandomRefresh = 9999;

    void start() override;
    void update() override;
};

}  // namespace game
