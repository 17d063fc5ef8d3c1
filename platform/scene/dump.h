#pragma once
// The state dump: every live entity's path, tag, layer, active flags, world pose and reflected
// field values, as JSON. Runs can be compared from outside (--dump) and hashed in tests.
#include <cstdint>

#include "platform/core/reflect.h"

namespace rs {

class Engine;

Json dumpState(Engine& engine);
// FNV-1a over the dump's text: equal runs give equal hashes.
uint64_t stateHash(Engine& engine);

}  // namespace rs
