#pragma once
// A light that pulses or flickers for ever along a curve; a glowing mesh beside it can follow.
#include "platform/animation/curve.h"
#include "platform/core/component.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvLightCurveAnimator : public rs::Component {
public:
    rs::Ref<rs::Light> LightComp;
    rs::AnimationCurve LightFactor;
    rs::Ref<rs::Renderer> LightMaterial;
    bool affectRange = false;
    float ActualLightFactor = 0;
    float ActualLightMaterialFactor = 0;
    float ActualLightRange = 0;
    float FactorSpeed = 1;
    bool active = true;
    float randomStart = 0;

    void start() override;
    void update() override;
};

}  // namespace game
