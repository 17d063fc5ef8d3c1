#include "game/level/helicopter.h"

#include <algorithm>

#include "game/common/messages.h"
#include "game/common/tags.h"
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
// A soldier counts for a floor from half a floor below its slab: one standing on it is at the
// slab's height, one on the floor below 2.5 lower.
constexpr float kOnFloorBelow = kFloorStep * 0.5f;

// True when `root` or an entity under it is an "Enemy" that will be awake once `root` is: it
// and its parents up to `root` are switched on.
bool sleepingEnemyAbove(const rs::Entity& root, float height) {
    for (const rs::Transform* c : root.transform().children()) {
        const rs::Entity& e = c->entity();
        if (!e.activeSelf() || e.destroyed()) continue;
        if (e.tag() == tags::Enemy && c->position().y >= height) return true;
        if (sleepingEnemyAbove(e, height)) return true;
    }
    return false;
}
}  // namespace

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
    for (FloorManager* f : floors) {
        const float y = f->transform().position().y;
        top = std::max(top, y);
        bottom = std::min(bottom, y);
        floors_.emplace_back(f);
    }
    overTop_ = transform().position().y - top;
    lowestHeight_ = transform().position().y - (top - bottom);
}

float Helicopter::currentFloorHeight() const {
    if (floors_.empty()) return -std::numeric_limits<float>::infinity();
    return transform().position().y - overTop_;
}

bool Helicopter::enemiesStandingAtOrAbove() const {
    if (floors_.empty()) return false;
    const float from = currentFloorHeight() - kOnFloorBelow;
    rs::Engine& e = const_cast<rs::Engine&>(engine());
    for (const rs::Entity* enemy : e.findAllWithTag(tags::Enemy))
        if (enemy->transform().position().y >= from) return true;
    // A floor whose group has not woken yet (the first two seconds of a level) still counts.
    for (const rs::Ref<FloorManager>& ref : floors_) {
        const FloorManager* f = ref.get();
        const rs::Entity* group = f ? f->Enemies.get() : nullptr;
        if (group && !group->activeSelf() && sleepingEnemyAbove(*group, from)) return true;
    }
    return false;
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
    // the ground for as long as it runs; and none leaves a floor on which a soldier still
    // stands, which the player could no longer see once below its slab.
    stepped = false;
    if (transform().position().y - kFloorStep < lowestHeight_ - 0.01f) return;
    if (enemiesStandingAtOrAbove()) return;
    rs::MoveBy move;
    move.amount = {0, -kFloorStep, 0};
    move.easeType = "easeInOutExpo";
    move.loopType = rs::LoopType::None;
    move.delay = 0.1f;
    move.space = rs::Space::Self;
    engine().tweens().moveBy(entity(), move);
}

}  // namespace game
