// Cost of the animate slot: 500 animators on a ten-state controller with motion, events and
// transitions, stepped as the engine's frame does. Reported per animator per frame.
#include <benchmark/benchmark.h>

#include "platform/animation/animation.h"
#include "platform/core/engine.h"

namespace {

class BenchSink : public rs::Component {
public:
    int steps = 0;
    void FootStep() { ++steps; }
};
RS_COMPONENT(BenchSink, "AnimBenchSink") {
    t.message("FootStep", &BenchSink::FootStep);
}

rs::Json tenStateController() {
    rs::Json states = rs::Json::array();
    rs::Json transitions = rs::Json::array();
    for (int i = 0; i < 10; ++i) {
        std::string name = "S" + std::to_string(i);
        states.push_back({{"name", name},
                          {"length", 0.5 + 0.1 * i},
                          {"loop", i % 2 == 0},
                          {"rootMotion", {{"velocity", {0, 0, 0.5 * i}}}},
                          {"events", {{{"time", 0.5}, {"method", "FootStep"}}}},
                          {"motion",
                           {{{"target", "Body"},
                             {"property", "position"},
                             {"keys", {{0, {0, 0, 0}}, {0.5, {0, 0.05, 0}}, {1, {0, 0, 0}}}}},
                            {{"target", "Body/Arm"},
                             {"property", "rotation"},
                             {"keys", {{0, {0, 0, 0}}, {1, {10.0 * i, 0, 0}}}}}}}});
        // Each state moves on when "Speed" passes its threshold, or after one pass.
        transitions.push_back({{"from", name},
                               {"to", "S" + std::to_string((i + 1) % 10)},
                               {"conditions", {"Speed > " + std::to_string(i)}},
                               {"duration", 0.1}});
        transitions.push_back(
            {{"from", name}, {"to", "S" + std::to_string((i + 3) % 10)}, {"exitTime", 1.0}});
    }
    return {{"parameters", {{{"name", "Speed"}, {"type", "float"}}, {{"name", "Hit"}, {"type", "trigger"}}}},
            {"layers",
             {{{"name", "Base"},
               {"states", states},
               {"transitions", transitions},
               {"anyState", {{{"to", "S0"}, {"conditions", {"Hit"}}}}}}}}};
}

void AnimatorUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    rs::EngineConfig config;
    config.echoLog = false;
    rs::Engine engine(config);
    rs::installModules(engine, {});
    auto controller = rs::AnimatorController::fromJson(tenStateController(), "bench");
    std::vector<rs::Animator*> animators;
    for (int i = 0; i < count; ++i) {
        auto& e = engine.createEntity("Soldier" + std::to_string(i));
        auto& body = engine.createEntity("Body", &e);
        engine.createEntity("Arm", &body);
        e.addComponent<BenchSink>();
        auto* a = e.addComponent<rs::Animator>();
        a->setController(controller);
        animators.push_back(a);
    }
    auto* module = engine.module<rs::AnimationModule>();
    int frame = 0;
    for (auto _ : state) {
        // Game code touches a parameter on a few animators each frame, as AI does.
        for (int i = frame % 7; i < count; i += 7)
            animators[static_cast<size_t>(i)]->setFloat("Speed", float(frame % 11), 0.2f, 1 / 60.f);
        module->onAnimate(engine, 1.0f / 60.0f);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_animator"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(AnimatorUpdate)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
