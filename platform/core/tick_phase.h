#pragma once
// The per-frame tick phases of components and the set of them a class takes part in (one bit per
// phase, derived from the enum, so the phase has a single encoding).
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace rs {

enum class TickPhase : uint8_t { Fixed, Update, Late };
inline constexpr size_t kTickPhaseCount = 3;
inline constexpr TickPhase kTickPhases[kTickPhaseCount] = {TickPhase::Fixed, TickPhase::Update,
                                                           TickPhase::Late};

constexpr size_t indexOf(TickPhase phase) {
    return static_cast<size_t>(phase);
}
// The hook a phase calls.
constexpr const char* hookName(TickPhase phase) {
    switch (phase) {
        case TickPhase::Fixed:
            return "fixedUpdate";
        case TickPhase::Update:
            return "update";
        case TickPhase::Late:
            return "lateUpdate";
    }
    return "?";
}

class TickPhases {
public:
    constexpr TickPhases() = default;
    constexpr TickPhases(std::initializer_list<TickPhase> phases) {
        for (TickPhase p : phases) add(p);
    }
    constexpr bool has(TickPhase phase) const { return (bits_ & bit(phase)) != 0; }
    constexpr TickPhases& add(TickPhase phase) {
        bits_ = static_cast<uint8_t>(bits_ | bit(phase));
        return *this;
    }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr bool operator==(const TickPhases&) const = default;

private:
    static constexpr uint8_t bit(TickPhase phase) { return static_cast<uint8_t>(1u << indexOf(phase)); }
    uint8_t bits_ = 0;
};

}  // namespace rs
