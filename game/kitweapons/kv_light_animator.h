#pragma once
// The muzzle-flash light of a weapon: each flash jumps to a start intensity and fades linearly
// until it reaches the end intensity.
#include "platform/core/component.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvLightAnimator : public rs::Component {
public:
    float Factor = 0;
    float initialFactor = 2;
    float EndFactor = 0;
    float Timer = 1;  // intensity lost per second
    bool Animate = false;

    // Starts (or restarts) a flash; the light itself changes from the next frame on.
    void AnimateLight(bool AnimateLight);

    void awake() override;
    void update() override;

private:
    rs::Ref<rs::Light> light_;
};

}  // namespace game
