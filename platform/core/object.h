#pragma once
// Every engine object that game code may point at (entities, components, data assets) lives in an
// ObjectTable slot. A Ref<T> names a slot and the generation it saw; once the object is destroyed
// the slot's generation moves on and every Ref to it reads as null. Nothing keeps a raw pointer
// across frames.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace rs {

class ObjectTable;

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }
    ObjectTable* table() const { return table_; }
    // True from the moment destruction was requested; the object still exists until the end of
    // the frame but already counts as absent for Ref.
    bool destroyed() const { return destroyed_; }

private:
    friend class ObjectTable;
    ObjectTable* table_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    bool destroyed_ = false;
};

class ObjectTable {
public:
    void add(Object* object);
    // Marks the object absent for every Ref; the memory is released by its owner.
    void retire(Object* object);
    Object* resolve(uint32_t slot, uint32_t generation) const {
        if (slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[slot];
        return s.generation == generation ? s.object : nullptr;
    }
    size_t liveCount() const { return slots_.size() - (free_.size() - freeHead_); }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    // Freed slots are reused oldest first, so a slot is not handed out again right after it was
    // freed: a stale handle would otherwise be more likely to meet a new object of the same kind
    // if generations ever wrapped.
    std::vector<uint32_t> free_;
    size_t freeHead_ = 0;
};

// Weak, generation-checked handle. Reads as null once the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* object) {  // NOLINT: implicit on purpose, a Ref is made wherever a pointer is
        if (object && object->table() && !object->destroyed()) {
            table_ = object->table();
            slot_ = object->slot();
            generation_ = object->generation();
        }
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const {
        if (!table_) return nullptr;
        Object* o = table_->resolve(slot_, generation_);
        if (!o || o->destroyed()) return nullptr;
        return static_cast<T*>(o);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() { table_ = nullptr; }

private:
    ObjectTable* table_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace rs
