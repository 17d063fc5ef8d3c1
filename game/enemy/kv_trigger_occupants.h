#pragma once
// Who stands in a trigger volume, for the hazards that act on what is inside (turrets, traps,
// camera zones). A character may touch a trigger with more than one collider; it is listed once
// and leaves when its last collider does. Characters that die or are removed inside a trigger
// never report leaving (their colliders leave the physics world silently), so the owners prune
// the list with Gone() before they act on it.
#include <algorithm>
#include <vector>

#include "game/kitweapons/kv_fighters.h"
#include "platform/core/entity.h"

namespace game {

class KvTriggerOccupants {
public:
    // A collider of `e` came in; true when `e` was not listed before.
    bool Enter(std::vector<rs::Ref<rs::Entity>>& list, rs::Entity& e) {
        sync(list);
        const size_t i = indexOf(list, e);
        if (i < list.size()) {
            ++colliders_[i];
            return false;
        }
        list.emplace_back(&e);
        colliders_.push_back(1);
        return true;
    }
    // A collider of `e` left; true when that was its last one and `e` is no longer listed.
    bool Leave(std::vector<rs::Ref<rs::Entity>>& list, rs::Entity& e) {
        sync(list);
        const size_t i = indexOf(list, e);
        if (i >= list.size()) return false;
        if (--colliders_[i] > 0) return false;
        erase(list, i);
        return true;
    }
    // Removes the entries for which `drop(entity or null)` holds, in order; `dropped(entity)` is
    // called for each removed entry that still exists.
    template <class Drop, class Dropped>
    void Prune(std::vector<rs::Ref<rs::Entity>>& list, Drop drop, Dropped dropped) {
        sync(list);
        for (size_t i = 0; i < list.size();) {
            rs::Entity* e = list[i].get();
            if (!drop(e)) {
                ++i;
                continue;
            }
            erase(list, i);
            if (e) dropped(*e);
        }
    }
    void Clear(std::vector<rs::Ref<rs::Entity>>& list) {
        list.clear();
        colliders_.clear();
    }

    // A character (inventory) or a soldier (enemy AI): something that can be aimed at.
    static bool IsFighter(const rs::Entity& e) {
        return kv::CharacterFighter(e).has_value() || kv::EnemyFighter(e).has_value();
    }
    // A fighter that is dead, or an entry that is gone: nothing to aim at, hurt or slow.
    static bool Gone(const rs::Entity* e) {
        if (!e) return true;
        if (std::optional<kv::Fighter> f = kv::CharacterFighter(*e)) return f->dead;
        if (std::optional<kv::Fighter> f = kv::EnemyFighter(*e)) return f->dead;
        return false;
    }

private:
    // A list written by scene data counts each of its entries once.
    void sync(const std::vector<rs::Ref<rs::Entity>>& list) { colliders_.resize(list.size(), 1); }
    static size_t indexOf(const std::vector<rs::Ref<rs::Entity>>& list, const rs::Entity& e) {
        return static_cast<size_t>(std::find_if(list.begin(), list.end(),
                                                [&](const rs::Ref<rs::Entity>& r) { return r.get() == &e; }) -
                                   list.begin());
    }
    void erase(std::vector<rs::Ref<rs::Entity>>& list, size_t i) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        colliders_.erase(colliders_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::vector<int> colliders_;
};

}  // namespace game
