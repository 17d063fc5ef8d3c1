#pragma once
// Who stands in a trigger volume, for the hazards that act on what is inside (turrets, traps,
// camera zones). A character may touch a trigger with more than one collider; it is listed once
// and leaves when its last collider does. Characters that die or are removed inside a trigger
// never report leaving (their colliders leave the physics world silently), so the owners prune
// the list before they act on it.
//
// Each entry's fighter parts (the character inventory or the soldier's AI) are looked up once,
// when it enters: a turret weighs every candidate every frame, and a search through the
// components of thirty soldiers per turret per frame is not free.
#include <algorithm>
#include <vector>

#include "game/enemy/kv_enemy_ai.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "platform/core/entity.h"

namespace game {

class KvTriggerOccupants {
public:
    // A collider of `e` came in; true when `e` was not listed before.
    bool Enter(std::vector<rs::Ref<rs::Entity>>& list, rs::Entity& e) {
        sync(list);
        const size_t i = indexOf(list, e);
        if (i < list.size()) {
            ++entries_[i].colliders;
            return false;
        }
        list.emplace_back(&e);
        entries_.push_back(partsOf(e));
        return true;
    }
    // A collider of `e` left; true when that was its last one and `e` is no longer listed.
    bool Leave(std::vector<rs::Ref<rs::Entity>>& list, rs::Entity& e) {
        sync(list);
        const size_t i = indexOf(list, e);
        if (i >= list.size()) return false;
        if (--entries_[i].colliders > 0) return false;
        erase(list, i);
        return true;
    }
    // Removes the entries that are gone or whose fighter is dead, in order; `dropped(entity)` is
    // called for each removed entry that still exists.
    template <class Dropped>
    void PruneGone(std::vector<rs::Ref<rs::Entity>>& list, Dropped dropped) {
        sync(list);
        for (size_t i = 0; i < list.size();) {
            if (!Gone(list, i)) {
                ++i;
                continue;
            }
            rs::Entity* e = list[i].get();
            erase(list, i);
            if (e) dropped(*e);
        }
    }
    void Clear(std::vector<rs::Ref<rs::Entity>>& list) {
        list.clear();
        entries_.clear();
    }

    // Entry i carries a character inventory or a soldier's AI: something that can be aimed at.
    bool IsFighter(const std::vector<rs::Ref<rs::Entity>>& list, size_t i) {
        sync(list);
        return entries_[i].inventory || entries_[i].ai;
    }
    // Entry i is gone, or its fighter is dead: nothing to aim at, hurt or slow.
    bool Gone(const std::vector<rs::Ref<rs::Entity>>& list, size_t i) {
        sync(list);
        if (!list[i]) return true;
        const Parts& p = entries_[i];
        if (const KvTopDownCharInventory* inv = p.inventory.get()) return inv->isDead;
        if (const KvEnemyAI* ai = p.ai.get()) return ai->actualState == KvEnemyAI::Dead || ai->dead;
        return false;
    }

private:
    struct Parts {
        int colliders = 1;
        rs::Ref<KvTopDownCharInventory> inventory;
        rs::Ref<KvEnemyAI> ai;
    };
    static Parts partsOf(const rs::Entity& e) {
        Parts p;
        p.inventory = e.getComponent<KvTopDownCharInventory>();
        if (!p.inventory) p.ai = e.getComponent<KvEnemyAI>();
        return p;
    }
    // A list written by scene data counts each of its entries once.
    void sync(const std::vector<rs::Ref<rs::Entity>>& list) {
        while (entries_.size() < list.size()) {
            const rs::Entity* e = list[entries_.size()].get();
            entries_.push_back(e ? partsOf(*e) : Parts{});
        }
        entries_.resize(list.size());
    }
    static size_t indexOf(const std::vector<rs::Ref<rs::Entity>>& list, const rs::Entity& e) {
        return static_cast<size_t>(std::find_if(list.begin(), list.end(),
                                                [&](const rs::Ref<rs::Entity>& r) { return r.get() == &e; }) -
                                   list.begin());
    }
    void erase(std::vector<rs::Ref<rs::Entity>>& list, size_t i) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::vector<Parts> entries_;
};

}  // namespace game
