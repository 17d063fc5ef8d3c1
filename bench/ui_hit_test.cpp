// UI hit test over 200 elements (a HUD-sized tree: panels with buttons and labels), and the
// layout pass that precedes it each frame.
#include <benchmark/benchmark.h>

#include "bench_engine.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace {

std::unique_ptr<rs::Engine> hudOf(int elements) {
    auto engine = bench::headlessEngine();
    rs::Json panels = rs::Json::array();
    int made = 0;
    for (int p = 0; made < elements; ++p) {
        rs::Json kids = rs::Json::array();
        ++made;
        for (int k = 0; k < 9 && made < elements; ++k, ++made)
            kids.push_back({{"name", "E" + std::to_string(k)},
                            {"components",
                             {{{"type", "RectTransform"},
                               {"anchoredPosition", {k % 3 * 40 - 40, k / 3 * 40 - 40}},
                               {"sizeDelta", {36, 36}}},
                              {{"type", "Image"}},
                              {{"type", "Button"}, {"onClick", rs::Json::array()}}}}});
        panels.push_back({{"name", "Panel" + std::to_string(p)},
                          {"components",
                           {{{"type", "RectTransform"},
                             {"anchorMin", {0, 0}},
                             {"anchorMax", {0, 0}},
                             {"anchoredPosition", {p % 8 * 150 + 75, p / 8 * 150 + 75}},
                             {"sizeDelta", {140, 140}}},
                            {{"type", "Image"}}}},
                          {"children", kids}});
    }
    rs::Json scene = {{"entities",
                       {{{"name", "EventSystem"}, {"components", {{{"type", "EventSystem"}}}}},
                        {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", panels}}}}};
    std::string error;
    if (!engine->scenes().loadFromJson("Bench", scene, &error)) throw std::runtime_error(error);
    engine->frame(1.0f / 60);
    return engine;
}

void BM_UiHitTest200(benchmark::State& state) {
    auto engine = hudOf(200);
    rs::UiSystem& ui = *rs::uiSystem(*engine);
    ui.layout();
    std::vector<rs::Vec2> points;
    for (int i = 0; i < 64; ++i)
        points.push_back({static_cast<float>(i * 97 % 1280), static_cast<float>(i * 53 % 720)});
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui.handlerAt(points[i++ & 63]));
    }
    state.counters["elements"] = static_cast<double>(ui.elements().size());
}
BENCHMARK(BM_UiHitTest200);

void BM_UiLayout200(benchmark::State& state) {
    auto engine = hudOf(200);
    rs::UiSystem& ui = *rs::uiSystem(*engine);
    for (auto _ : state) ui.layout();
}
BENCHMARK(BM_UiLayout200);

}  // namespace
