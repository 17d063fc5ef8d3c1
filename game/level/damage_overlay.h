#pragma once
// Shows the state of the damage overlay's animator as a red veil on its image: a fading flash
// on a hit, a steady red once the player is down to the last life.
#include "platform/animation/animation.h"
#include "platform/core/component.h"
#include "platform/ui/ui.h"

namespace game {

class DamageOverlay : public rs::Component {
public:
    rs::Ref<rs::Animator> animator;  // states "Flash" and "Dead"
    rs::Ref<rs::Image> image;
    float flashAlpha = 0.55f;
    float deadAlpha = 0.3f;

    void lateUpdate() override;
};

}  // namespace game
