// Loading a helicopter level: the "Game" scene with its largest layout, through the first frame
// (layout copied, floors started).
#include <benchmark/benchmark.h>

#include "bench_engine.h"
#include "game/common/settings_keys.h"
#include "platform/core/engine.h"
#include "platform/core/module.h"

namespace {

void BM_LoadGameWithLargestLayout(benchmark::State& state) {
    auto owned = bench::headlessEngine();
    rs::Engine& engine = *owned;
    std::string error;
    // The largest layout is the one with the most floors.
    int best = 0;
    size_t bestFloors = 0;
    for (int i = 0;; ++i) {
        std::string name = "levels/tower" + std::to_string(i + 1);
        try {
            size_t floors = engine.scenes().templatePrototype(name).transform().childCount();
            if (floors > bestFloors) best = i, bestFloors = floors;
        } catch (const rs::DataError&) {
            break;
        }
    }
    engine.settings().setInt(game::keys::Level, best);
    for (auto _ : state) {
        if (!engine.scenes().loadNow("Game", &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        engine.frame(1.0f / 60);
    }
    state.counters["floors"] = static_cast<double>(bestFloors);
}
BENCHMARK(BM_LoadGameWithLargestLayout)->Unit(benchmark::kMillisecond);

}  // namespace
