/*
 * Pointer events only set flags here; the shot happens when RigTestGun::update polls them, and
 * that poll, not the button, clears Clicked.
 */
#include "game/controls/shoot_button.h"

#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(ShootButton, "ShootButton") {
    t.field("Pressed", &ShootButton::Pressed);
    t.field("Clicked", &ShootButton::Clicked);
}

void ShootButton::start() {
    // Discards a tap latched before start.
    Clicked = false;
}
void ShootButton::onPointerDown(const rs::PointerEvent&) {
    Pressed = true;
}
void ShootButton::onPointerUp(const rs::PointerEvent&) {
    Pressed = false;
}

void ShootButton::onPointerClick(const rs::PointerEvent&) {
    Clicked = true;
    engine().log().info("CLICKED");
}

}  // namespace game
