#pragma once
// The on-screen aim button of the scoped guns: on a touch screen there is no second mouse
// button, so a gun that has one aims while a finger holds this, as it does while "Fire2" is held.
#include "platform/core/component.h"
#include "platform/ui/ui.h"

namespace game {

class AimButton : public rs::Component, public rs::PointerHandler {
public:
    bool Pressed = false;

    void onPointerDown(const rs::PointerEvent&) override;
    void onPointerUp(const rs::PointerEvent&) override;
};

}  // namespace game
