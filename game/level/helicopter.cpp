#include "game/level/helicopter.h"

#include <algorithm>

#include "game/common/messages.h"
#include "game/level/floor_manager.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(Helicopter, "Helicopter") {
    t.field("speed", &Helicopter::speed);
    t.field("stepped", &Helicopter::stepped);
    t.message(msg::StepDown, &Helicopter::StepDown);
}

namespace {
constexpr float kFloorStep = 2.5f;
}

void Helicopter::start() {
    stepped = false;
}

void Helicopter::findFloors() {
    // On the first frame, when every start has run: the level manager has copied the layout and
    // put the helicopter over its top floor by then.
    floorsFound_ = true;
    const std::vector<FloorManager*> floors = engine().findObjectsOfType<FloorManager>();
    if (floors.empty()) return;
    float top = -std::numeric_limits<float>::infinity();
    float bottom = std::numeric_limits<float>::infinity();
    for (const FloorManager* f : floors) {
        const float y = f->transform().position().y;
        top = std::max(top, y);
        bottom = std::min(bottom, y);
    }
    lowestHeight_ = transform().position().y - (top - bottom);
}

void Helicopter::update() {
    if (!floorsFound_) findFloors();
    transform().rotate(rs::math::kUp, speed * engine().time().deltaTime(), rs::Space::Self);
    float heading = transform().eulerAngles().y;
    if (heading <= 30 && heading >= 20 && !stepped) {
        stepped = true;
        StepDown();
    }
}

void Helicopter::StepDown() {
    // Sent on every frame inside the window; the tweening rule drops the identical requests that
    // start while the first descent runs, so one pass gives one descent. None goes below the
    // lowest floor, or a level whose last figure cannot be reached would sink the player through
    // the ground for as long as it runs.
    stepped = false;
    if (transform().position().y - kFloorStep < lowestHeight_ - 0.01f) return;
    rs::MoveBy move;
    move.amount = {0, -kFloorStep, 0};
    move.easeType = "easeInOutExpo";
    move.loopType = rs::LoopType::None;
    move.delay = 0.1f;
    move.space = rs::Space::Self;
    engine().tweens().moveBy(entity(), move);
}

}  // namespace game
