#pragma once
// Stored counters (the coin balance, the level number) only ever grow by additions, and a long
// game, a stack of coin packs or a hand-edited settings file can bring them to the end of the int
// range. There they stop instead of wrapping round to a negative number.
#include <algorithm>
#include <climits>

namespace game {

// a + b, held within [INT_MIN, INT_MAX].
constexpr int saturatingAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

// A coin balance after a change (negative to spend): never below zero, never past INT_MAX. A
// negative balance read from the store counts as zero.
constexpr int coinsAfter(int balance, int change) {
    return std::max(0, saturatingAdd(std::max(0, balance), change));
}

}  // namespace game
