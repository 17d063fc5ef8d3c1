#pragma once
// The state dump: every live entity's path, tag, layer, active flags, world pose and reflected
// field values, as JSON text (compact, or indented by `indent` spaces). Runs can be compared from
// outside (--dump) and hashed in tests.
#include <cstdint>
#include <string>

#include "platform/core/reflect.h"

namespace rs {

class Engine;

std::string dumpState(Engine& engine, int indent = -1);
// FNV-1a over the dump's text: equal runs give equal hashes.
uint64_t stateHash(Engine& engine);

}  // namespace rs
