#pragma once
// RS_ASSERT(condition): checks an invariant the engine relies on (tick lists, slot generations, no
// structural change while a list is walked). Debug and sanitizer builds stop at the first broken
// invariant with one line naming it; release builds (NDEBUG) compile the check away, condition
// included, so it must have no side effects.
#if !defined(NDEBUG)
#define RS_ASSERTS_ENABLED 1
#define RS_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::rs::detail::assertionFailed(#condition, __FILE__, __LINE__))
#else
#define RS_ASSERTS_ENABLED 0
#define RS_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif

namespace rs::detail {
[[noreturn]] void assertionFailed(const char* condition, const char* file, int line);
}  // namespace rs::detail
