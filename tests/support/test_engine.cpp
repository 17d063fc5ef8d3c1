/*
 * Sets up an engine from the test's options, steps it by whole frames, and hands out unique
 * temporary folders.
 */
#include "support/test_engine.h"

#include <filesystem>

#include "platform/core/module.h"

namespace rstest {

TestEngine::TestEngine(TestEngineOptions options) {
    rs::EngineConfig config;
    config.echoLog = false;
    config.dataDir = options.dataDir;
    config.seed = options.seed;
    config.debug = options.debug;
    if (!options.contentDir.empty()) config.contentDir = options.contentDir;
    engine_ = std::make_unique<rs::Engine>(config);
    if (options.loadProject) {
        std::string error;
        EXPECT_TRUE(engine_->scenes().loadProject(&error)) << error;
    }
    if (options.installModules) rs::installModules(*engine_, rs::ModuleOptions{});
}

void TestEngine::loadScene(const std::string& json, const std::string& name) {
    std::string error;
    bool ok = engine_->scenes().loadFromText(name, json, &error);
    // ASSERT_TRUE returns from this function only, so the calling test carries on after a failed
    // load.
    ASSERT_TRUE(ok) << error;
}

void TestEngine::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine_->frame(dt);
}

void TestEngine::seconds(double s, float dt) {
    // The slack keeps a rounding error just below the target from costing an extra frame. The loop
    // ends only if frames advance game time.
    double end = engine_->time().time() + s - 1e-9;
    while (engine_->time().time() < end) engine_->frame(dt);
}

std::string tempDir(const std::string& prefix) {
    namespace fs = std::filesystem;
    fs::path base = fs::temp_directory_path();
    for (int i = 0;; ++i) {
        fs::path p = base / (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(i));
        // False means the folder already exists, so the next number is tried: x-812-0, then
        // x-812-1.
        if (fs::create_directories(p)) return p.string();
    }
}

}  // namespace rstest
