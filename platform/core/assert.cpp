/*
 * Reports a failed RS_ASSERT as one line on stderr, flushed because abort need not do so.
 */
#include "platform/core/assert.h"

#include <cstdio>
#include <cstdlib>

namespace rs::detail {

void assertionFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: engine invariant broken: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace rs::detail
