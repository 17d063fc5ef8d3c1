/*
 * Filters trigger contacts down to player characters and passes each one's number up the entity
 * tree, where a component above decides what an arrival means; nothing is remembered between
 * steps.
 */
#include "game/topdown/kv_end_level_zone.h"

#include "game/common/messages.h"
#include "game/common/tags.h"
#include "game/topdown/kv_top_down_char_controller.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(KvEndLevelZone, "KvEndLevelZone") {}

void KvEndLevelZone::onTriggerStay(rs::Collider& other) {
    rs::Entity& e = other.entity();
    if (!e.compareTag(tags::Player)) return;
    const KvTopDownCharController* c = e.getComponentInParent<KvTopDownCharController>();
    if (!c) return;
    engine().log().info("entering End Zone");
    // The number counts from 1.
    entity().sendMessageUpwards(msg::PlayerReachedEndZone, c->playerNmb);
}

}  // namespace game
