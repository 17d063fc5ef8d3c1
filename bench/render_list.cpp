// Headless render-list build for a level of 500 primitives: the cost per frame and the draw
// calls it produces (counters "draw_calls" and "instances").
#include <benchmark/benchmark.h>

#include "bench_engine.h"
#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"

namespace {

std::unique_ptr<rs::Engine> levelOfPrimitives(int count) {
    auto engine = bench::headlessEngine();
    const char* meshes[] = {"Box", "Box", "Box", "Cylinder", "Sphere", "Capsule", "Plane"};
    rs::Json entities = rs::Json::array();
    entities.push_back({{"name", "Cam"},
                        {"tag", "MainCamera"},
                        {"position", {0, 30, -70}},
                        {"rotation", {25, 0, 0}},
                        {"components", {{{"type", "Camera"}, {"farClipPlane", 500}}}}});
    entities.push_back({{"name", "Sun"},
                        {"rotation", {50, -30, 0}},
                        {"components", {{{"type", "Light"}, {"lightType", "Directional"}}}}});
    for (int i = 0; i < count; ++i) {
        float x = static_cast<float>(i % 25) * 3 - 36, z = static_cast<float>(i / 25) * 3;
        entities.push_back({{"name", "P" + std::to_string(i)},
                            {"position", {x, static_cast<float>(i % 3), z}},
                            {"components",
                             {{{"type", "MeshRenderer"},
                               {"mesh", meshes[i % 7]},
                               {"colors", {{"_Color", {0.2 + (i % 5) * 0.15, 0.5, 0.4, 1}}}}}}}});
    }
    std::string error;
    if (!engine->scenes().loadFromJson("Bench", {{"entities", entities}}, &error))
        throw std::runtime_error(error);
    engine->frame(1.0f / 60);
    return engine;
}

void BM_RenderListBuild500(benchmark::State& state) {
    auto engine = levelOfPrimitives(500);
    rs::RenderSystem& rs = *rs::renderSystem(*engine);
    rs::RenderList list;
    for (auto _ : state) {
        rs.buildRenderList(list);
        benchmark::DoNotOptimize(list.passes.data());
    }
    state.counters["draw_calls"] = list.drawCalls();
    state.counters["instances"] = list.instanceCount();
}
BENCHMARK(BM_RenderListBuild500);

// A whole headless frame of the same level (every module, the UI and the null backend).
void BM_HeadlessFrame500(benchmark::State& state) {
    auto engine = levelOfPrimitives(500);
    for (auto _ : state) engine->frame(1.0f / 60);
    state.counters["draw_calls"] = rs::renderSystem(*engine)->stats().drawCalls;
}
BENCHMARK(BM_HeadlessFrame500);

}  // namespace
