#pragma once
// A headless engine for tests: quiet log, settings in memory, the project's content folder and
// every module installed, stepping a fixed 1/60 s frame.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"

namespace rstest {

struct TestEngineOptions {
    bool loadProject = true;     // build list, input map, layers
    bool installModules = true;  // physics, rendering, ... (null backends)
    std::string dataDir;         // empty: settings in memory
    std::string contentDir;      // empty: the project's content folder
    uint64_t seed = 1;
    bool debug = false;  // a tester's run (--debug): test keys and debug panels on
};

class TestEngine {
public:
    explicit TestEngine(TestEngineOptions options = {});
    rs::Engine& engine() { return *engine_; }
    rs::Engine* operator->() { return engine_.get(); }

    // Loads a scene written inline; fails the test with the loader's message on an error.
    void loadScene(const std::string& json, const std::string& name = "Test");
    // Runs n frames of dt seconds.
    void frames(int n, float dt = 1.0f / 60.0f);
    // Runs frames until `seconds` of game time have passed.
    void seconds(double seconds, float dt = 1.0f / 60.0f);

private:
    std::unique_ptr<rs::Engine> engine_;
};

// A fresh empty folder under the system's temporary folder.
std::string tempDir(const std::string& prefix);

}  // namespace rstest
