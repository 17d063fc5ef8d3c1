#include "platform/core/object.h"

namespace rs {

void ObjectTable::add(Object* object) {
    uint32_t slot;
    // Keep a reserve of freed slots before reusing one (see free_).
    if (free_.size() - freeHead_ > 64) {
        slot = free_[freeHead_++];
        if (freeHead_ > 4096 && freeHead_ * 2 > free_.size()) {
            free_.erase(free_.begin(), free_.begin() + static_cast<long>(freeHead_));
            freeHead_ = 0;
        }
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[slot].object = object;
    object->table_ = this;
    object->slot_ = slot;
    object->generation_ = slots_[slot].generation;
    object->destroyed_ = false;
}

void ObjectTable::retire(Object* object) {
    if (object->table_ != this) return;
    Slot& s = slots_[object->slot_];
    if (s.object != object) return;
    s.object = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    free_.push_back(object->slot_);
    object->destroyed_ = true;
}

}  // namespace rs
