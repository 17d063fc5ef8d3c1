#include "game/level/helicopter.h"

#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(Helicopter, "Helicopter") {
    t.field("speed", &Helicopter::speed);
    t.field("stepped", &Helicopter::stepped);
    t.message("StepDown", &Helicopter::StepDown);
}

void Helicopter::start() {
    stepped = false;
}

void Helicopter::update() {
    transform().rotate(rs::math::kUp, speed * engine().time().deltaTime(), rs::Space::Self);
    float heading = transform().eulerAngles().y;
    if (heading <= 30 && heading >= 20 && !stepped) {
        stepped = true;
        StepDown();
    }
}

void Helicopter::StepDown() {
    // Sent on every frame inside the window; the tweening rule drops the identical requests that
    // start while the first descent runs, so one pass gives one descent.
    rs::MoveBy move;
    move.amount = {0, -2.5f, 0};
    move.easeType = "easeInOutExpo";
    move.loopType = rs::LoopType::None;
    move.delay = 0.1f;
    move.space = rs::Space::Self;
    engine().tweens().moveBy(entity(), move);
    stepped = false;
}

}  // namespace game
