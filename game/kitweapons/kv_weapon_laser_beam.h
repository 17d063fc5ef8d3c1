#pragma once
// One visible laser beam: a two-point line that flashes up and fades along a curve over a set
// time. The weapon keeps one per bullet of a shot and reuses them.
#include "platform/animation/curve.h"
#include "platform/core/component.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvWeaponLaserBeam : public rs::Component {
public:
    bool isActive = false;
    float timeToLive = 1;
    float actualTimeToLive = 0;
    float startWidth = 0.5f;
    float endWidth = 0.5f;
    rs::AnimationCurve actualIntensityCurve;
    float curveTime = 0;
    float actualintensity = 0;
    rs::Ref<rs::LineRenderer> actualLine;
    rs::Color startColor{1, 1, 1, 1};
    rs::Color endColor{1, 1, 1, 1};
    rs::Ref<rs::Entity> startPointParent;

    void InitializeLine(float widthFactor, rs::Entity* initialPos);
    void Activate(float time);
    void SetPositions(rs::Vec3 start, rs::Vec3 end);

    void start() override;
    void update() override;

private:
    void ResetBeam();
};

}  // namespace game
