#pragma once
// A headless engine for benchmarks: quiet log, settings in memory, the project's content and
// every module installed (the same set-up as the game's headless run).
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/module.h"

namespace bench {

// Scenes written inline, as JSON objects (the library the engine reads them with).
using Json = nlohmann::json;

inline std::unique_ptr<rs::Engine> headlessEngine() {
    rs::EngineConfig config;
    config.echoLog = false;
    auto engine = std::make_unique<rs::Engine>(config);
    std::string error;
    if (!engine->scenes().loadProject(&error)) throw std::runtime_error(error);
    rs::installModules(*engine, rs::ModuleOptions{});
    return engine;
}

}  // namespace bench
