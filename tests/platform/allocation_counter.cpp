#include "tests/platform/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define RS_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RS_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef RS_COUNT_ALLOCATIONS
#define RS_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

#if RS_COUNT_ALLOCATIONS
// These replace the global pair, so malloc and free do match; g++ 12 cannot see that once the
// optimiser inlines them into a vector's destructor, and warns.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) {
    ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

namespace rstest {
bool countsAllocations() {
    return RS_COUNT_ALLOCATIONS != 0;
}
long allocationCount() {
    return gAllocations.load();
}
}  // namespace rstest
