#pragma once
// Hands results that arrive on Java threads over to the engine's main thread. Any thread may
// post; the bridge module delivers everything posted so far at the start of each frame (its
// onInput slot, the first thing in a frame), in the order posted. A delivery that posts again
// (a handler asking for another ad) is delivered in the next frame.
#include <cstddef>
#include <functional>

#include "platform/core/module.h"

namespace rs {
class Engine;
}

namespace game {

class MainThreadResults {
public:
    static void post(std::function<void()> delivery);
    // Runs the deliveries posted before the call; returns how many ran. Main thread only.
    static size_t deliver();
    static size_t pending();
    // Drops what is pending (no engine is left to run it).
    static void clear();
};

// Installed in every engine (order 5, so results are handled before any other input).
class NativeBridgeModule : public rs::EngineModule {
public:
    explicit NativeBridgeModule(rs::Engine& engine);
    ~NativeBridgeModule() override;
    void onInput(rs::Engine&) override;

private:
    rs::Engine& engine_;
};

}  // namespace game
