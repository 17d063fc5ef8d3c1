#include "game/controls/fixed_touch_field.h"

#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(FixedTouchField, "FixedTouchField") {
    t.field("TouchDist", &FixedTouchField::TouchDist);
    t.field("PointerOld", &FixedTouchField::PointerOld);
    t.field("PointerId", &FixedTouchField::PointerId);
    t.field("Pressed", &FixedTouchField::Pressed);
}

void FixedTouchField::onPointerDown(const rs::PointerEvent& e) {
    Pressed = true;
    PointerId = e.pointerId;
    PointerOld = e.position;
}

void FixedTouchField::onPointerUp(const rs::PointerEvent&) {
    Pressed = false;
}

void FixedTouchField::update() {
    if (!Pressed) {
        TouchDist = {0, 0};
        return;
    }
    const rs::Input& input = engine().input();
    // The pointer id picks a touch by its place in the current list; the mouse (id -1), or an
    // id past the touches on screen, follows the mouse instead.
    rs::Vec2 now = PointerId >= 0 && PointerId < input.touchCount() ? input.touch(PointerId)->position
                                                                    : input.mousePosition();
    TouchDist = now - PointerOld;
    PointerOld = now;
}

}  // namespace game
