/*
 * Turns the entity a little each frame, scaled by frame time so the rate does not depend on frame
 * rate; the defaults give one degree per second about local y.
 */
#include "game/topdown/kv_auto_rotate.h"

#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(KvAutoRotate, "KvAutoRotate") {
    t.field("Speed", &KvAutoRotate::Speed);
    t.field("Direction", &KvAutoRotate::Direction);
}

void KvAutoRotate::update() {
    transform().rotate(Direction * Speed * engine().time().deltaTime(), rs::Space::Self);
}

}  // namespace game
