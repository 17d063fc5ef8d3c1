#pragma once
// The look area: how far the finger that pressed it (or the mouse) moved since the last frame,
// in screen pixels, right and up positive. The first-person controller reads TouchDist.
#include "platform/core/component.h"
#include "platform/ui/ui.h"

namespace game {

class FixedTouchField : public rs::Component, public rs::PointerHandler {
public:
    rs::Vec2 TouchDist{0, 0};
    rs::Vec2 PointerOld{0, 0};
    int PointerId = 0;
    bool Pressed = false;

    void update() override;
    void onPointerDown(const rs::PointerEvent& e) override;
    void onPointerUp(const rs::PointerEvent& e) override;
};

}  // namespace game
