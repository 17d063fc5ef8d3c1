/*
 * Keeps a flag for whether a player occupies the spot. Trigger events set and clear it together
 * with the collider behind it, and update clears both when that collider goes away or is disabled
 * without an exit event.
 */
#include "game/topdown/kv_spawn_point.h"

#include "game/common/tags.h"
#include "platform/core/entity.h"

namespace game {

RS_COMPONENT(KvSpawnPoint, "KvSpawnPoint") {
    t.field("isFull", &KvSpawnPoint::isFull);
    t.field("otherCollider", &KvSpawnPoint::otherCollider);
}

void KvSpawnPoint::start() {
    for (rs::Transform* c : transform().children()) c->entity().setActive(false);
}

void KvSpawnPoint::onTriggerStay(rs::Collider& other) {
    if (!other.entity().compareTag(tags::Player)) return;
    isFull = true;
    // The latest collider to report is the one remembered, so an exit by any other is ignored.
    otherCollider = &other;
}

void KvSpawnPoint::onTriggerExit(rs::Collider& other) {
    if (!other.entity().compareTag(tags::Player)) return;
    if (otherCollider && otherCollider.get() != &other) return;  // another player still stands here
    isFull = false;
    otherCollider = nullptr;
}

void KvSpawnPoint::update() {
    const rs::Collider* c = otherCollider.get();
    if (isFull && (!c || !c->isActiveAndEnabled())) {
        isFull = false;
        otherCollider = nullptr;
    }
}

}  // namespace game
