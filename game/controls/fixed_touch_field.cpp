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

void FixedTouchField::onPointerUp(const rs::PointerEvent& e) {
    // A second finger put on the field took over the look; the first one lifting must not end it.
    if (e.pointerId == PointerId) Pressed = false;
}

void FixedTouchField::update() {
    if (!Pressed) {
        TouchDist = {0, 0};
        return;
    }
    const rs::Input& input = engine().input();
    rs::Vec2 now = PointerOld;
    if (PointerId < 0) {
        now = input.mousePosition();
    } else {
        // The finger is found by its id, never by its place in the list: that place shifts
        // whenever another finger (the one on FIRE) lifts or lands. A finger that has gone
        // without an up event on the field gives no movement.
        for (const rs::Touch& t : input.touches())
            if (t.fingerId == PointerId) now = t.position;
    }
    TouchDist = now - PointerOld;
    PointerOld = now;
}

}  // namespace game
