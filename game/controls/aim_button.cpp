/*
 * Holds Pressed true from a pointer-down until the next pointer-up, whichever finger that up
 * belongs to.
 */
#include "game/controls/aim_button.h"

namespace game {

RS_COMPONENT(AimButton, "AimButton") {
    t.field("Pressed", &AimButton::Pressed);
}

void AimButton::onPointerDown(const rs::PointerEvent&) {
    Pressed = true;
}
void AimButton::onPointerUp(const rs::PointerEvent&) {
    Pressed = false;
}

}  // namespace game
