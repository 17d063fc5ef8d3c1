#pragma once
// Every engine object that game code may point at (entities, components, data assets) lives in an
// ObjectTable slot. A Ref<T> names a slot and the generation it saw; once the object is destroyed
// the slot's generation moves on and every Ref to it reads as null. Nothing keeps a raw pointer
// across frames.
//
// A Ref never points at the table itself either: it points at the table's anchor, a small record
// that outlives every table and that the table clears when it ends. A Ref kept past its engine (a
// static `instance` field, a test fixture) therefore reads as null, never as freed memory, and
// since anchors are never reused it never meets an object of a later engine.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace rs {

class ObjectTable;

namespace detail {
struct TableAnchor {
    ObjectTable* table = nullptr;  // null once the table ended
};
}  // namespace detail

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }
    // The table the object was added to, or null when there is none (any more).
    ObjectTable* table() const { return anchor_ ? anchor_->table : nullptr; }
    // True from the moment destruction was requested; the object still exists until the end of
    // the frame but already counts as absent for Ref.
    bool destroyed() const { return destroyed_; }

private:
    friend class ObjectTable;
    template <class T>
    friend class Ref;
    const detail::TableAnchor* anchor_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    bool destroyed_ = false;
};

class ObjectTable {
public:
    ObjectTable();
    ~ObjectTable();
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    void add(Object* object);
    // Marks the object absent for every Ref; the memory is released by its owner.
    void retire(Object* object);
    Object* resolve(uint32_t slot, uint32_t generation) const {
        if (slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[slot];
        return s.generation == generation ? s.object : nullptr;
    }
    size_t liveCount() const { return slots_.size() - (free_.size() - freeHead_); }
    // Slots given out so far (live or free); a slot is reused only after this many frees.
    size_t slotCount() const { return slots_.size(); }
    static constexpr size_t kFreeReserve = 64;

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    detail::TableAnchor* anchor_;
    std::vector<Slot> slots_;
    // Freed slots are reused oldest first and only once kFreeReserve of them wait, so a slot is
    // not handed out again right after it was freed: a stale handle would otherwise be more
    // likely to meet a new object of the same kind if generations ever wrapped.
    std::vector<uint32_t> free_;
    size_t freeHead_ = 0;
};

// Weak, generation-checked handle. Reads as null once the target is destroyed or its engine ended.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* object) {  // NOLINT: implicit on purpose, a Ref is made wherever a pointer is
        if (object && object->table() && !object->destroyed()) {
            const Object* o = object;
            anchor_ = o->anchor_;
            slot_ = o->slot_;
            generation_ = o->generation_;
        }
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const {
        if (!anchor_ || !anchor_->table) return nullptr;
        Object* o = anchor_->table->resolve(slot_, generation_);
        if (!o || o->destroyed()) return nullptr;
        return static_cast<T*>(o);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() { anchor_ = nullptr; }

private:
    const detail::TableAnchor* anchor_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace rs
