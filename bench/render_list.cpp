// Headless render-list build for a level of 500 primitives: the cost per frame and the draw
// calls it produces (counters "draw_calls" and "instances").
#include <benchmark/benchmark.h>

#include "bench_engine.h"
#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"

namespace {

// Writes the level as a scene document, loads it and runs one frame, so callers get an engine past
// its first frame. A failed load throws.
std::unique_ptr<rs::Engine> levelOfPrimitives(int count) {
    auto engine = bench::headlessEngine();
    // Picked by i % 7, so boxes are three in seven: 216 of 500, with 71 of each other mesh.
    const char* meshes[] = {"Box", "Box", "Box", "Cylinder", "Sphere", "Capsule", "Plane"};
    rs::DataWriter w;
    auto vec = [&](const char* key, double x, double y, double z) {
        w.key(key).beginList().value(x).value(y).value(z).endList();
    };
    w.beginObject().key("entities").beginList();
    w.beginObject().member("name", "Cam").member("tag", "MainCamera");
    vec("position", 0, 30, -70);
    vec("rotation", 25, 0, 0);
    w.key("components").beginList().beginObject().member("type", "Camera").member("farClipPlane", 500);
    w.endObject().endList().endObject();
    w.beginObject().member("name", "Sun");
    vec("rotation", 50, -30, 0);
    w.key("components").beginList().beginObject().member("type", "Light").member("lightType", "Directional");
    w.endObject().endList().endObject();
    for (int i = 0; i < count; ++i) {
        // A grid of 25 columns, 3 apart and centred on x = 0. Primitive 37 is in column 12, row 1,
        // so it lands at x = 0, z = 3.
        float x = static_cast<float>(i % 25) * 3 - 36, z = static_cast<float>(i / 25) * 3;
        w.beginObject().member("name", "P" + std::to_string(i));
        vec("position", x, static_cast<float>(i % 3), z);
        w.key("components")
            .beginList()
            .beginObject()
            .member("type", "MeshRenderer")
            .member("mesh", meshes[i % 7]);
        w.key("colors").beginObject().key("_Color").beginList();
        // Red cycles through five shades from 0.2 to 0.8, giving equal meshes different colours.
        w.value(0.2 + (i % 5) * 0.15).value(0.5).value(0.4).value(1).endList().endObject();
        w.endObject().endList().endObject();
    }
    w.endList().endObject();
    std::string error;
    if (!engine->scenes().loadFromDocument("Bench", w.document("<bench>"), &error))
        throw std::runtime_error(error);
    engine->frame(1.0f / 60);
    return engine;
}

void BM_RenderListBuild500(benchmark::State& state) {
    auto engine = levelOfPrimitives(500);
    // The variable hides the namespace's name, yet rs:: below still works, since lookup before ::
    // ignores variables.
    rs::RenderSystem& rs = *rs::renderSystem(*engine);
    // Kept outside the loop, so every build refills the same list.
    rs::RenderList list;
    for (auto _ : state) {
        rs.buildRenderList(list);
        benchmark::DoNotOptimize(list.passes.data());
    }
    // Read after the loop, so the counters describe the last build, not a sum.
    state.counters["draw_calls"] = list.drawCalls();
    state.counters["instances"] = list.instanceCount();
}
BENCHMARK(BM_RenderListBuild500);

// A whole headless frame of the same level (every module, the UI and the null backend).
void BM_HeadlessFrame500(benchmark::State& state) {
    auto engine = levelOfPrimitives(500);
    for (auto _ : state) engine->frame(1.0f / 60);
    // Also read once, after the last frame.
    state.counters["draw_calls"] = rs::renderSystem(*engine)->stats().drawCalls;
}
BENCHMARK(BM_HeadlessFrame500);

}  // namespace
