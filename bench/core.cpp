// Engine core costs: tick dispatch, named messages, routine resumption, scene load, template copy.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/module.h"

namespace {

// Times single engine operations, each in an engine of its own made from quiet() and filled before
// the clock starts. The small components give the engine something to tick, message, resume, load
// or copy while doing next to no work themselves, so the engine's share dominates. bigScene()
// writes scenes that name these components by their registered strings, which ties the
// registrations to the JSON.
class Ticker : public rs::Component {
public:
    int n = 0;
    void update() override { ++n; }
};
RS_COMPONENT(Ticker, "BenchTicker") {}

// The one component here that handles ApplyDamage; hits adds up the damage passed in and does not
// count calls.
class Listener : public rs::Component {
public:
    int hits = 0;
    void ApplyDamage(int d) { hits += d; }
};
RS_COMPONENT(Listener, "BenchListener") {
    t.message(rs::MessageId{"ApplyDamage"}, &Listener::ApplyDamage);
}

class Sleeper : public rs::Component {
public:
    // Never finishes, so each routine is there to be resumed again in every iteration.
    rs::Routine loop() {
        for (;;) co_await rs::NextFrame();
    }
};
RS_COMPONENT(Sleeper, "BenchSleeper") {}

// Holds one field of each of several kinds, among them a string and an entity reference, so that
// loading and copying have varied data to handle.
class Props : public rs::Component {
public:
    int a = 0;
    float b = 0;
    rs::Vec3 c{0};
    std::string d;
    rs::Ref<rs::Entity> target;
};
RS_COMPONENT(Props, "BenchProps") {
    t.field("a", &Props::a);
    t.field("b", &Props::b);
    t.field("c", &Props::c);
    t.field("d", &Props::d);
    t.field("target", &Props::target);
}

rs::EngineConfig quiet() {
    rs::EngineConfig c;
    c.echoLog = false;
    return c;
}

// Per-component cost of the update phase (report: ns per component).
void BM_FrameTick10kComponents(benchmark::State& state) {
    rs::Engine e(quiet());
    for (int i = 0; i < 10000; ++i) e.createEntity("T").addComponent<Ticker>();
    // One frame before the timing, so that work done only on a component's first frame is not
    // measured.
    e.frame(0.001f);
    for (auto _ : state) e.frame(0.001f);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameTick10kComponents)->Unit(benchmark::kMicrosecond);

void BM_NamedMessage5Components(benchmark::State& state) {
    rs::Engine e(quiet());
    rs::Entity& ent = e.createEntity("Soldier");
    ent.addComponent<Ticker>();
    ent.addComponent<Props>();
    ent.addComponent<Listener>();
    ent.addComponent<Props>();
    ent.addComponent<Ticker>();
    // Built once outside the loop, so that the timing covers the dispatch and not the making of
    // the id from its name.
    const rs::MessageId damage("ApplyDamage");
    for (auto _ : state) benchmark::DoNotOptimize(ent.sendMessage(damage, 1));
}
BENCHMARK(BM_NamedMessage5Components);

void BM_Resume10kRoutines(benchmark::State& state) {
    rs::Engine e(quiet());
    for (int i = 0; i < 10000; ++i) {
        auto* s = e.createEntity("S").addComponent<Sleeper>();
        s->startRoutine(s->loop());
    }
    // Calls the resumption step directly, leaving the rest of a frame out of the figure.
    for (auto _ : state) e.routines().resumeDue();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Resume10kRoutines)->Unit(benchmark::kMicrosecond);

// Writes n / 10 groups of one parent and nine children: 1000 gives 100 groups and 50 gives 5. An n
// that is no multiple of 10 is rounded down, so 55 also yields 50 entities.
rs::DataDocument bigScene(int n) {
    rs::DataWriter w;
    w.beginObject().key("entities").beginList();
    for (int i = 0; i < n / 10; ++i) {
        const std::string group = "Group" + std::to_string(i);
        w.beginObject().member("name", group).member("tag", "Enemy");
        w.key("components").beginList().beginObject().member("type", "BenchTicker").endObject().endList();
        w.key("children").beginList();
        for (int k = 0; k < 9; ++k) {
            w.beginObject().member("name", "Child" + std::to_string(k));
            w.key("position").beginList().value(k).value(0).value(0).endList();
            w.key("components").beginList().beginObject().member("type", "BenchProps").member("a", k);
            w.member("b", 1.5).key("c").beginList().value(1).value(2).value(3).endList();
            // The target is a path such as "Group3/Child0", so each child makes the loader resolve
            // a reference; Child0 refers to itself.
            w.member("d", "text").member("target", group + "/Child0").endObject().endList();
            w.endObject();
        }
        w.endList().endObject();
    }
    return w.endList().endObject().document("<bench>");
}

void BM_LoadScene1000Entities(benchmark::State& state) {
    rs::Engine e(quiet());
    // Built once before the loop, which leaves writing and parsing the JSON text out of the load
    // time.
    rs::DataDocument scene = bigScene(1000);
    std::string error;
    for (auto _ : state) {
        if (!e.scenes().loadFromDocument("Big", scene, &error)) state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_LoadScene1000Entities)->Unit(benchmark::kMillisecond);

void BM_Instantiate50EntityTemplate(benchmark::State& state) {
    rs::Engine e(quiet());
    std::string error;
    e.scenes().loadFromDocument("Big", bigScene(50), &error);
    // Taken before the other groups are moved under it. The loop below keeps to index 1 because
    // each move takes that group out of the roots and the next one slides into its place; with i
    // as the index it would skip groups.
    rs::Entity& original = *e.roots().front();
    // A 50-entity tree: the first group with four more groups under it.
    for (size_t i = 1; i < 5; ++i) e.roots()[1]->transform().setParent(&original.transform());
    for (auto _ : state) {
        rs::Entity& copy = e.instantiate(original);
        // Clearing away the copy is kept off the clock. It has to happen in every iteration, or
        // the engine would fill with copies and later iterations would run in a larger world. The
        // frame of length 0 lets the engine run a frame without advancing game time.
        state.PauseTiming();
        e.destroyImmediate(copy);
        e.frame(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate50EntityTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
