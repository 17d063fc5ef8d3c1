/*
 * Copies the target's position in the late step, then optionally replaces the height.
 */
#include "game/topdown/kv_copy_position.h"

namespace game {

RS_COMPONENT(KvCopyPosition, "KvCopyPosition") {
    t.field("targetObject", &KvCopyPosition::targetObject);
    t.field("moveToFloor", &KvCopyPosition::moveToFloor);
    t.field("floorOffset", &KvCopyPosition::floorOffset);
}

void KvCopyPosition::lateUpdate() {
    rs::Transform& self = transform();
    if (rs::Entity* target = targetObject.get()) self.setPosition(target->transform().position());
    // This runs without a target too, so a marker whose target is gone keeps its x and z and stays
    // at floorOffset.
    if (moveToFloor) {
        rs::Vec3 p = self.position();
        p.y = floorOffset;
        self.setPosition(p);
    }
}

}  // namespace game
