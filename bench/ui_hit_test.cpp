// UI hit test over 200 elements (a HUD-sized tree: panels with buttons and labels), and the
// layout pass that precedes it each frame.
#include <benchmark/benchmark.h>

#include "bench_engine.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace {

// Writes the scene as a document in memory, so no scene file is needed, and throws if it does not
// load. The count covers panels and their children alike, but not the canvas: 200 gives 20 panels
// of nine children, and 25 gives two full panels and a third with four children.
std::unique_ptr<rs::Engine> hudOf(int elements) {
    auto engine = bench::headlessEngine();
    rs::DataWriter w;
    auto pair = [&](const char* key, double x, double y) {
        w.key(key).beginList().value(x).value(y).endList();
    };
    w.beginObject().key("entities").beginList();
    w.beginObject().member("name", "EventSystem").key("components").beginList();
    w.beginObject().member("type", "EventSystem").endObject().endList().endObject();
    w.beginObject().member("name", "Canvas").key("components").beginList();
    w.beginObject().member("type", "Canvas").endObject().endList().key("children").beginList();
    int made = 0;
    for (int p = 0; made < elements; ++p) {
        w.beginObject().member("name", "Panel" + std::to_string(p)).key("components").beginList();
        w.beginObject().member("type", "RectTransform");
        pair("anchorMin", 0, 0);
        pair("anchorMax", 0, 0);
        // Eight panels to a row, 150 apart, so panels 140 wide leave gaps of 10. The int division
        // drops the remainder: panel 19 lands in column 3 of row 2, at (525, 375).
        pair("anchoredPosition", p % 8 * 150 + 75, p / 8 * 150 + 75);
        pair("sizeDelta", 140, 140);
        w.endObject().beginObject().member("type", "Image").endObject().endList();
        w.key("children").beginList();
        ++made;
        for (int k = 0; k < 9 && made < elements; ++k, ++made) {
            w.beginObject().member("name", "E" + std::to_string(k)).key("components").beginList();
            w.beginObject().member("type", "RectTransform");
            // Offsets run over -40, 0 and 40 both ways, a 3 by 3 grid: k = 5 gives (40, 0).
            pair("anchoredPosition", k % 3 * 40 - 40, k / 3 * 40 - 40);
            pair("sizeDelta", 36, 36);
            w.endObject().beginObject().member("type", "Image").endObject();
            w.beginObject().member("type", "Button").key("onClick").beginList().endList().endObject();
            w.endList().endObject();
        }
        w.endList().endObject();
    }
    w.endList().endObject().endList().endObject();
    std::string error;
    if (!engine->scenes().loadFromDocument("Bench", w.document("<bench>"), &error))
        throw std::runtime_error(error);
    engine->frame(1.0f / 60);
    return engine;
}

void BM_UiHitTest200(benchmark::State& state) {
    auto engine = hudOf(200);
    rs::UiSystem& ui = *rs::uiSystem(*engine);
    // Done once ahead of the timed loop, which then measures the lookup alone.
    ui.layout();
    std::vector<rs::Vec2> points;
    // The same 64 scattered points in every run: point 14 is (78, 22).
    for (int i = 0; i < 64; ++i)
        points.push_back({static_cast<float>(i * 97 % 1280), static_cast<float>(i * 53 % 720)});
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index after 63 because 64 is a power of two.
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
