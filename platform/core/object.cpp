#include "platform/core/object.h"

#include <deque>
#include <mutex>

#include "platform/core/assert.h"

namespace rs {

namespace {
// Anchors are never freed or reused (one small record per table ever made, that is per engine),
// so a Ref may look at its anchor at any time, even after its engine and during static
// destruction. Engines may be made on several threads, hence the lock around the pool.
detail::TableAnchor* newAnchor(ObjectTable* table) {
    static std::mutex lock;
    static auto* pool = new std::deque<detail::TableAnchor>();  // intentionally immortal
    std::lock_guard<std::mutex> hold(lock);
    return &pool->emplace_back(detail::TableAnchor{table});
}
}  // namespace

ObjectTable::ObjectTable() : anchor_(newAnchor(this)) {}

ObjectTable::~ObjectTable() {
    // Every Ref into this table reads null from here on.
    anchor_->table = nullptr;
}

void ObjectTable::add(Object* object) {
    RS_ASSERT(object->anchor_ == nullptr || object->anchor_->table != this || object->destroyed_);
    uint32_t slot;
    // Keep a reserve of freed slots before reusing one (see free_).
    if (free_.size() - freeHead_ > kFreeReserve) {
        slot = free_[freeHead_++];
        if (freeHead_ > 4096 && freeHead_ * 2 > free_.size()) {
            free_.erase(free_.begin(), free_.begin() + static_cast<long>(freeHead_));
            freeHead_ = 0;
        }
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[slot];
    RS_ASSERT(s.object == nullptr && s.generation != 0);
    s.object = object;
    object->anchor_ = anchor_;
    object->slot_ = slot;
    object->generation_ = s.generation;
    object->destroyed_ = false;
}

void ObjectTable::retire(Object* object) {
    if (object->anchor_ != anchor_) return;
    RS_ASSERT(object->slot_ < slots_.size());
    Slot& s = slots_[object->slot_];
    if (s.object != object) {
        // Retired before (an entity's destructor retires what destroy already did).
        RS_ASSERT(object->destroyed_);
        return;
    }
    RS_ASSERT(s.generation == object->generation_);
    s.object = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    free_.push_back(object->slot_);
    object->destroyed_ = true;
}

}  // namespace rs
