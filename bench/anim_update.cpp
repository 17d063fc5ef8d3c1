// Cost of the animate slot: 500 animators on a ten-state controller with motion, events and
// transitions, stepped as the engine's frame does. Reported per animator per frame.
#include <benchmark/benchmark.h>

#include "platform/animation/animation.h"
#include "platform/core/engine.h"

namespace {

// Measures the animation module's step alone, on a crowd that shares one controller.
// tenStateController() writes the controller as JSON, and AnimatorUpdate() builds the entities
// whose names its motion targets, then times onAnimate() together with a few parameter changes.
// This component receives the controller's FootStep events, so sending them is part of the
// measured work. Names tie the parts together: the event method, the target paths and the
// parameters must match on both sides.
class BenchSink : public rs::Component {
public:
    int steps = 0;
    void FootStep() { ++steps; }
};
RS_COMPONENT(BenchSink, "AnimBenchSink") {
    t.message(rs::MessageId{"FootStep"}, &BenchSink::FootStep);
}

// Builds a ring of states S0 to S9 with two ways out of each, plus a jump to S0 from any state on
// "Hit". The begin and end calls must pair up exactly, because the nesting of the JSON follows
// from them alone.
rs::DataDocument tenStateController() {
    rs::DataWriter w;
    auto vec = [&](double x, double y, double z) { w.beginList().value(x).value(y).value(z).endList(); };
    auto key = [&](double t, double x, double y, double z) {
        w.beginList().value(t);
        vec(x, y, z);
        w.endList();
    };
    w.beginObject().key("parameters").beginList();
    w.beginObject().member("name", "Speed").member("type", "float").endObject();
    w.beginObject().member("name", "Hit").member("type", "trigger").endObject();
    w.endList().key("layers").beginList().beginObject().member("name", "Base").key("states").beginList();
    for (int i = 0; i < 10; ++i) {
        // Lengths run from 0.5 to 1.4 and only even states loop, so animators do not all wrap or
        // finish together.
        w.beginObject().member("name", "S" + std::to_string(i)).member("length", 0.5 + 0.1 * i);
        w.member("loop", i % 2 == 0).key("rootMotion").beginObject().key("velocity");
        vec(0, 0, 0.5 * i);
        w.endObject().key("events").beginList();
        w.beginObject().member("time", 0.5).member("method", "FootStep").endObject();
        w.endList().key("motion").beginList();
        w.beginObject().member("target", "Body").member("property", "position").key("keys").beginList();
        key(0, 0, 0, 0), key(0.5, 0, 0.05, 0), key(1, 0, 0, 0);
        w.endList().endObject();
        w.beginObject().member("target", "Body/Arm").member("property", "rotation").key("keys").beginList();
        key(0, 0, 0, 0), key(1, 10.0 * i, 0, 0);
        w.endList().endObject();
        w.endList().endObject();
    }
    w.endList().key("transitions").beginList();
    for (int i = 0; i < 10; ++i) {
        // S8, for example, goes to S9 when Speed > 8, or to S1 after one pass, since (8 + 3) % 10
        // is 1.
        const std::string name = "S" + std::to_string(i);
        // Each state moves on when "Speed" passes its threshold, or after one pass.
        w.beginObject().member("from", name).member("to", "S" + std::to_string((i + 1) % 10));
        w.key("conditions").beginList().value("Speed > " + std::to_string(i)).endList();
        w.member("duration", 0.1).endObject();
        w.beginObject().member("from", name).member("to", "S" + std::to_string((i + 3) % 10));
        w.member("exitTime", 1.0).endObject();
    }
    w.endList().key("anyState").beginList();
    w.beginObject().member("to", "S0").key("conditions").beginList().value("Hit").endList().endObject();
    w.endList().endObject().endList().endObject();
    return w.document("<bench>");
}

void AnimatorUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    rs::EngineConfig config;
    config.echoLog = false;
    rs::Engine engine(config);
    rs::installModules(engine, {});
    // Parsed once, outside the timing, and given to all animators.
    auto controller = rs::AnimatorController::fromJson(tenStateController().root(), "bench");
    std::vector<rs::Animator*> animators;
    for (int i = 0; i < count; ++i) {
        auto& e = engine.createEntity("Soldier" + std::to_string(i));
        auto& body = engine.createEntity("Body", &e);
        // "Body" and "Body/Arm" are the paths the motion tracks name, so this hierarchy must keep
        // its shape.
        engine.createEntity("Arm", &body);
        e.addComponent<BenchSink>();
        auto* a = e.addComponent<rs::Animator>();
        a->setController(controller);
        animators.push_back(a);
    }
    auto* module = engine.module<rs::AnimationModule>();
    // Animator i is touched when frame % 7 equals i % 7, which makes 71 or 72 of 500 per frame. As
    // 7 and 11 share no factor, each one is given all the values 0 to 10 within 77 frames, enough
    // to aim past the highest threshold, Speed > 9.
    int frame = 0;
    for (auto _ : state) {
        // Game code touches a parameter on a few animators each frame, as AI does.
        for (int i = frame % 7; i < count; i += 7)
            animators[static_cast<size_t>(i)]->setFloat("Speed", float(frame % 11), 0.2f, 1 / 60.f);
        module->onAnimate(engine, 1.0f / 60.0f);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * count);
    // A rate inverted is time per animator step, in seconds: 50000 steps in 10 ms give 2e-7, which
    // is 200 ns.
    state.counters["ns_per_animator"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(AnimatorUpdate)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
