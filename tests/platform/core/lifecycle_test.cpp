// The component lifecycle, recorded call by call and compared with the documented order.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "support/test_engine.h"
#include "tests/platform/allocation_counter.h"

namespace {

std::vector<std::string> gCalls;

class Recorder : public rs::Component {
public:
    std::string label = "?";
    std::function<void(Recorder&)> onStart, onUpdate;
    void awake() override { gCalls.push_back(label + ".awake"); }
    void onEnable() override { gCalls.push_back(label + ".onEnable"); }
    void start() override {
        gCalls.push_back(label + ".start");
        if (onStart) onStart(*this);
    }
    void fixedUpdate() override { gCalls.push_back(label + ".fixedUpdate"); }
    void update() override {
        gCalls.push_back(label + ".update");
        if (onUpdate) onUpdate(*this);
    }
    void lateUpdate() override { gCalls.push_back(label + ".lateUpdate"); }
    void onDisable() override { gCalls.push_back(label + ".onDisable"); }
    void onDestroy() override { gCalls.push_back(label + ".onDestroy"); }
};

RS_COMPONENT(Recorder, "TestRecorder") {
    t.field("label", &Recorder::label);
}

// Only update, to check that phases a class does not declare cost nothing.
class UpdateOnly : public rs::Component {
public:
    int updates = 0;
    void update() override { ++updates; }
};
RS_COMPONENT(UpdateOnly, "TestUpdateOnly") {}

// Switches a sibling off and on again from its onDestroy, as a cleanup script might.
int gTicksAfterDestroy = 0;
class Reviver : public rs::Component {
public:
    rs::Ref<rs::Component> sibling;
    bool destroying = false;
    void onDestroy() override {
        destroying = true;
        if (rs::Component* c = sibling.get()) {
            c->setEnabled(false);
            c->setEnabled(true);
        }
    }
};
RS_COMPONENT(Reviver, "TestReviver") {}
class CountsAfterDestroy : public rs::Component {
public:
    rs::Ref<Reviver> reviver;
    void update() override {
        if (Reviver* r = reviver.get(); !r || r->destroying) ++gTicksAfterDestroy;
    }
};
RS_COMPONENT(CountsAfterDestroy, "TestCountsAfterDestroy") {}
// Switches another entity on when it is enabled.
class Activator : public rs::Component {
public:
    rs::Ref<rs::Entity> target;
    void onEnable() override {
        gCalls.push_back("relay.onEnable");
        if (rs::Entity* t = target.get()) t->setActive(true);
    }
};
RS_COMPONENT(Activator, "TestActivator") {}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }
    rstest::TestEngine te{{.loadProject = false, .installModules = false}};
    rs::Engine& e = te.engine();
    Recorder& add(rs::Entity& entity, const std::string& label) {
        auto* r = entity.addComponent<Recorder>();
        r->label = label;
        gCalls.clear();  // the label is set after awake; tests look at what follows
        return *r;
    }
    std::vector<std::string> take() {
        auto c = gCalls;
        gCalls.clear();
        return c;
    }
    // The same, without the fixed steps (tests about other phases use odd frame times).
    std::vector<std::string> takeNoFixed() {
        std::vector<std::string> c;
        for (auto& s : take())
            if (s.find(".fixedUpdate") == std::string::npos) c.push_back(s);
        return c;
    }
};

using Calls = std::vector<std::string>;

TEST_F(LifecycleTest, FirstFrameOrderWithFixedStep) {
    auto& ent = e.createEntity("A");
    add(ent, "a");
    // 0.02 s is exactly one fixed step: start comes before the first tick of any kind.
    e.frame(0.02f);
    EXPECT_EQ(take(), (Calls{"a.start", "a.fixedUpdate", "a.update", "a.lateUpdate"}));
    e.frame(0.01f);  // no fixed step due
    EXPECT_EQ(take(), (Calls{"a.update", "a.lateUpdate"}));
}

TEST_F(LifecycleTest, CreatorConfiguresBeforeStart) {
    // A component created inside update gets awake and onEnable at once, its start only after
    // the creator's call returned, and no tick in the frame it was created.
    auto& ent = e.createEntity("Spawner");
    auto& spawner = add(ent, "spawner");
    std::string seenAtStart;
    spawner.onUpdate = [&](Recorder& self) {
        if (self.engine().time().frameCount() != 2) return;
        auto& child = self.engine().createEntity("Child");
        auto* r = child.addComponent<Recorder>();
        r->label = "child";
        gCalls.push_back("configured");
        r->onStart = [&](Recorder& c) { seenAtStart = c.label; };
    };
    e.frame(0.01f);
    take();
    e.frame(0.01f);  // frame 2: spawns
    EXPECT_EQ(takeNoFixed(),
              (Calls{"spawner.update", "?.awake", "?.onEnable", "configured", "spawner.lateUpdate"}));
    e.frame(0.01f);
    EXPECT_EQ(takeNoFixed(), (Calls{"child.start", "spawner.update", "child.update", "spawner.lateUpdate",
                                    "child.lateUpdate"}));
    EXPECT_EQ(seenAtStart, "child");
}

TEST_F(LifecycleTest, InactiveEntityAndDisabledComponentGetNoCalls) {
    auto& parent = e.createEntity("Parent");
    parent.setActive(false);
    auto& child = e.createEntity("Child", &parent);
    auto* r = child.addComponent<Recorder>();
    r->label = "c";
    auto& other = e.createEntity("Other");
    auto* d = other.addComponent<Recorder>();  // awake and enable happen at once...
    d->label = "d";
    d->setEnabled(false);
    EXPECT_EQ(takeNoFixed(), (Calls{"?.awake", "?.onEnable", "d.onDisable"}));
    e.frame(0.05f);
    EXPECT_TRUE(take().empty()) << "an inactive entity and a disabled component get no calls";
    EXPECT_FALSE(child.activeInHierarchy());

    // Activating the tree wakes the child: awake, onEnable now; start at the next frame.
    parent.setActive(true);
    EXPECT_EQ(takeNoFixed(), (Calls{"c.awake", "c.onEnable"}));
    e.frame(0.01f);
    EXPECT_EQ(takeNoFixed(), (Calls{"c.start", "c.update", "c.lateUpdate"}));

    // Deactivating calls onDisable on the way down; reactivating calls only onEnable.
    parent.setActive(false);
    parent.setActive(true);
    EXPECT_EQ(takeNoFixed(), (Calls{"c.onDisable", "c.onEnable"}));
}

TEST_F(LifecycleTest, DisabledBeforeStartStartsWhenEnabled) {
    auto& ent = e.createEntity("A");
    auto& a = add(ent, "a");
    a.setEnabled(false);
    e.frame(0.05f);
    EXPECT_EQ(takeNoFixed(), Calls{"a.onDisable"});
    a.setEnabled(true);
    e.frame(0.01f);
    EXPECT_EQ(takeNoFixed(), (Calls{"a.onEnable", "a.start", "a.update", "a.lateUpdate"}));
}

TEST_F(LifecycleTest, DestroyRunsDisableThenDestroyAndUnloadDisables) {
    auto& ent = e.createEntity("A");
    auto& child = e.createEntity("B", &ent);
    add(ent, "a");
    add(child, "b");
    e.frame(0.01f);
    take();
    e.destroy(ent);
    EXPECT_TRUE(take().empty()) << "destroy waits for the end of the frame";
    EXPECT_NE(e.find("A"), nullptr);
    e.frame(0.01f);
    EXPECT_EQ(takeNoFixed(), (Calls{"a.update", "b.update", "a.lateUpdate", "b.lateUpdate", "a.onDisable",
                                    "b.onDisable", "b.onDestroy", "a.onDestroy"}));
    EXPECT_EQ(e.find("A"), nullptr);

    // A scene load disables and destroys what the old scene held.
    auto& c = e.createEntity("C");
    add(c, "c");
    te.loadScene(R"({"entities": []})");
    EXPECT_EQ(takeNoFixed(), (Calls{"c.onDisable", "c.onDestroy"}));
}

TEST_F(LifecycleTest, AComponentEnabledAgainWhileItsEntityIsDestroyedGetsNoMoreTicks) {
    // Its memory is released at the end of the frame, so no tick list may keep it (the asan run
    // catches a list that does).
    auto& ent = e.createEntity("A");
    auto* counts = ent.addComponent<CountsAfterDestroy>();
    auto* reviver = ent.addComponent<Reviver>();
    counts->reviver = reviver;
    reviver->sibling = counts;
    e.frame(0.01f);
    gTicksAfterDestroy = 0;
    e.destroyImmediate(ent);
    for (int i = 0; i < 3; ++i) e.frame(0.01f);
    EXPECT_EQ(gTicksAfterDestroy, 0);
    EXPECT_EQ(e.entityCount(), 0u);
}

TEST_F(LifecycleTest, RemovedComponentIsGoneForQueriesAtOnce) {
    auto& ent = e.createEntity("A");
    auto& a = add(ent, "a");
    e.frame(0.01f);
    take();
    e.destroy(a);
    EXPECT_EQ(ent.getComponent<Recorder>(), nullptr);
    EXPECT_EQ(takeNoFixed(), (Calls{"a.onDisable", "a.onDestroy"}));
    e.frame(0.01f);
    EXPECT_TRUE(take().empty());
}

TEST_F(LifecycleTest, ReferencesReadNullOnceDestroyed) {
    auto& ent = e.createEntity("A");
    auto* r = ent.addComponent<Recorder>();
    rs::Ref<rs::Entity> re(&ent);
    rs::Ref<Recorder> rc(r);
    rs::Ref<rs::Component> base = rc;
    e.frame(0.01f);
    ASSERT_TRUE(re && rc && base);
    e.destroyImmediate(ent);
    EXPECT_FALSE(re);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(base);
    e.frame(0.01f);  // memory released; the handles stay null
    EXPECT_EQ(re.get(), nullptr);
    // New objects reuse slots only later, and never under an old generation.
    for (int i = 0; i < 200; ++i) e.createEntity("N" + std::to_string(i));
    EXPECT_EQ(re.get(), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyUsesGameTime) {
    auto& ent = e.createEntity("A");
    rs::Ref<rs::Entity> r(&ent);
    e.destroy(ent, 0.5f);
    e.time().setTimeScale(0);
    for (int i = 0; i < 60; ++i) e.frame(0.02f);
    EXPECT_TRUE(r) << "paused time holds a delayed destroy";
    e.time().setTimeScale(1);
    for (int i = 0; i < 24; ++i) e.frame(0.02f);
    EXPECT_TRUE(r);
    e.frame(0.02f);
    e.frame(0.02f);
    EXPECT_FALSE(r);
}

TEST_F(LifecycleTest, TicksOnlyForDeclaredPhases) {
    auto& ent = e.createEntity("A");
    auto* u = ent.addComponent<UpdateOnly>();
    EXPECT_EQ(u->type().phases, rs::TickPhases{rs::TickPhase::Update});
    e.frame(0.05f);
    e.frame(0.05f);
    EXPECT_EQ(u->updates, 2);
}

TEST_F(LifecycleTest, ACallbackThatSwitchesAnotherTreeOnRunsItInsideTheWalk) {
    // A's first component switches B (with a child) on from its onEnable: B's tree goes live
    // inside A's activation, and A's own later components and children follow in order.
    auto& b = e.createEntity("B");
    add(b, "b");
    add(e.createEntity("BChild", &b), "bChild");
    b.setActive(false);
    auto& a = e.createEntity("A");
    a.setActive(false);
    auto* relay = a.addComponent<Activator>();
    relay->target = &b;
    add(a, "a");
    add(e.createEntity("AChild", &a), "aChild");
    take();
    a.setActive(true);
    EXPECT_EQ(take(), (Calls{"relay.onEnable", "b.onEnable", "bChild.onEnable", "a.awake", "a.onEnable",
                             "aChild.awake", "aChild.onEnable"}));
    a.setActive(false);
    EXPECT_EQ(take(), (Calls{"a.onDisable", "aChild.onDisable"}));
}

TEST_F(LifecycleTest, SwitchingAPooledEntityTreeOnAndOffAllocatesNothing) {
    if (!rstest::countsAllocations()) GTEST_SKIP() << "allocations are not counted under the sanitizers";
    // A pooled bullet: a root with a few components and two children with their own.
    auto& root = e.createEntity("Bullet");
    for (int i = 0; i < 3; ++i) root.addComponent<UpdateOnly>();
    for (const char* name : {"Tracer", "Trail"}) e.createEntity(name, &root).addComponent<UpdateOnly>();
    // Once a frame, as a weapon relaunches its bullets (the tick lists close their gaps every
    // frame). The first rounds warm the walk's scratch space and the frame's own lists.
    auto relaunch = [&] {
        root.setActive(false);
        root.setActive(true);
        e.frame(0.05f);
    };
    for (int i = 0; i < 10; ++i) relaunch();
    const long before = rstest::allocationCount();
    for (int i = 0; i < 50; ++i) relaunch();
    EXPECT_EQ(rstest::allocationCount() - before, 0);
    EXPECT_TRUE(root.transform().child(1)->entity().activeInHierarchy());
}

}  // namespace
