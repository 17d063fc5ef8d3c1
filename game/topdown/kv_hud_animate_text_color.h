#pragma once
// Pulses the colour of the UI text on its entity between its own colour and a target colour. The blend weight
// comes from a curve read on the global game clock, so every animator with the same curve and speed pulses in
// step whenever it was enabled.
#include "platform/animation/curve.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/ui.h"

namespace game {

class KvHUDAnimateTextColor : public rs::Component {
public:
    float Speed = 1;
    rs::AnimationCurve colorCurve;
    rs::Color targetColor{0, 0, 0, 1};
    rs::Color tempColor{1, 1, 1, 1};
    rs::Ref<rs::Text> textComponent;
    rs::Color originalColor{1, 1, 1, 1};

    void start() override;
    void update() override;
};

}  // namespace game
