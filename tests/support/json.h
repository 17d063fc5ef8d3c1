#pragma once
// Scene data written inline by tests and benchmarks, as JSON objects rather than strings: the
// JSON library the engine reads it with, under a short name. The engine's own headers no longer
// carry it, so the tests that build scenes this way include it here.
#include <nlohmann/json.hpp>

namespace rstest {
using Json = nlohmann::json;
}  // namespace rstest
