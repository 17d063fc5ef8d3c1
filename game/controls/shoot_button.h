#pragma once
// The on-screen fire button. Guns poll it: `Pressed` while a finger (or the mouse) holds it,
// `Clicked` latched by a completed tap until a gun that fires on taps uses it.
#include "platform/core/component.h"
#include "platform/ui/ui.h"

namespace game {

class ShootButton : public rs::Component, public rs::PointerHandler {
public:
    bool Pressed = false;
    bool Clicked = false;

    void start() override;
    void onPointerDown(const rs::PointerEvent&) override;
    void onPointerUp(const rs::PointerEvent&) override;
    void onPointerClick(const rs::PointerEvent&) override;
};

}  // namespace game
