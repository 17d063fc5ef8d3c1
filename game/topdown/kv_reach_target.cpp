/*
 * Tracks which living players stand in a trigger and tells the entities above it when the
 * objective is met. Enter and exit events maintain two parallel lists, the characters and how many
 * colliders each has inside; recount prunes both and derives playerCount and countTimer. A plain
 * target reports straight from the enter event, while a hold zone reports from update, once, with
 * timeReached as the latch.
 */
#include "game/topdown/kv_reach_target.h"

#include <algorithm>

#include "game/common/messages.h"
#include "game/common/tags.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(KvReachTarget, "KvReachTarget") {
    using R = KvReachTarget;
    t.field("isResistZone", &R::isResistZone);
    t.field("actualTimer", &R::actualTimer);
    t.field("countTimer", &R::countTimer);
    t.field("playerCount", &R::playerCount);
    t.field("totalPlayers", &R::totalPlayers);
    t.field("timeReached", &R::timeReached);
    t.field("textInfo", &R::textInfo);
    t.field("textInfoContent", &R::textInfoContent);
    t.field("color", &R::color);
}

void KvReachTarget::start() {
    if (rs::Entity* info = textInfo.get()) info->setActive(false);
}

void KvReachTarget::recount() {
    // Walks backwards so that an erase never shifts an entry still to be visited. Both lists lose
    // the same index, which keeps them aligned.
    for (size_t i = inside_.size(); i-- > 0;) {
        const rs::Entity* e = inside_[i].get();
        const KvTopDownCharInventory* inv = e ? e->getComponent<KvTopDownCharInventory>() : nullptr;
        if (!e || !e->activeInHierarchy() || (inv && inv->isDead)) {
            inside_.erase(inside_.begin() + static_cast<std::ptrdiff_t>(i));
            colliders_.erase(colliders_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    playerCount = static_cast<int>(inside_.size());
    countTimer = playerCount >= totalPlayers;
}

void KvReachTarget::onTriggerEnter(rs::Collider& other) {
    rs::Entity& e = other.entity();
    if (!e.compareTag(tags::Player)) return;
    if (const auto* inv = e.getComponent<KvTopDownCharInventory>(); inv && inv->isDead) return;
    if (!isResistZone) entity().sendMessageUpwards(msg::ObjComplete, true);
    const auto it = std::find_if(inside_.begin(), inside_.end(),
                                 [&](const rs::Ref<rs::Entity>& r) { return r.get() == &e; });
    // A character with two colliders has one entry whose count goes to 2, so it leaves only when
    // both are out.
    if (it != inside_.end()) {
        ++colliders_[static_cast<size_t>(it - inside_.begin())];
    } else {
        inside_.emplace_back(&e);
        colliders_.push_back(1);
    }
    recount();
}

void KvReachTarget::onTriggerExit(rs::Collider& other) {
    rs::Entity& e = other.entity();
    const auto it = std::find_if(inside_.begin(), inside_.end(),
                                 [&](const rs::Ref<rs::Entity>& r) { return r.get() == &e; });
    if (it == inside_.end()) return;
    const auto i = static_cast<size_t>(it - inside_.begin());
    if (--colliders_[i] <= 0) {
        inside_.erase(it);
        colliders_.erase(colliders_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    recount();
}

void KvReachTarget::update() {
    recount();
    if (!isResistZone || timeReached) return;
    // Too few players pause the countdown without resetting it: left with 4 seconds, it resumes at
    // 4.
    if (countTimer) actualTimer -= engine().time().deltaTime();
    if (actualTimer <= 0 && countTimer) {
        timeReached = true;
        entity().sendMessageUpwards(msg::ObjComplete, true);
    }
}

}  // namespace game
