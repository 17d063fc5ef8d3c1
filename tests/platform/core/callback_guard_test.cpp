// One guard around every call into a component hook: a hook that throws costs one error line
// naming the class, the hook and the entity, and nothing else (the same component keeps getting
// its other calls, the other components their ticks).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace {

std::string gThrowIn;

class Thrower : public rs::Component {
public:
    int calls = 0;
    void awake() override { hit("awake"); }
    void onEnable() override { hit("onEnable"); }
    void start() override { hit("start"); }
    void fixedUpdate() override { hit("fixedUpdate"); }
    void update() override { hit("update"); }
    void lateUpdate() override { hit("lateUpdate"); }
    void onDisable() override { hit("onDisable"); }
    void onDestroy() override { hit("onDestroy"); }

private:
    void hit(const char* hook) {
        ++calls;
        if (gThrowIn == hook) throw std::runtime_error("boom");
    }
};
RS_COMPONENT(Thrower, "TestThrower") {}

class Counter : public rs::Component {
public:
    int updates = 0;
    void update() override { ++updates; }
};
RS_COMPONENT(Counter, "TestCounter") {}

class CallbackGuardTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CallbackGuardTest, AThrowingHookCostsOneLineAndNothingElse) {
    gThrowIn = GetParam();
    rstest::TestEngine te{{.loadProject = false, .installModules = false}};
    rs::Engine& e = te.engine();
    rs::Entity& holder = e.createEntity("Holder");
    auto* thrower = holder.addComponent<Thrower>();
    auto* counter = e.createEntity("Other").addComponent<Counter>();
    e.frame(0.02f);  // one fixed step: start, fixedUpdate, update, lateUpdate
    e.frame(0.01f);
    EXPECT_EQ(counter->updates, 2) << "the frame went on";
    EXPECT_EQ(thrower->calls, 2 + 4 + 2) << "every hook of the thrower still ran";
    e.destroyImmediate(holder);

    std::vector<std::string> errors;
    for (const auto& line : e.log().lines())
        if (line.level == rs::LogLevel::Error) errors.push_back(line.text);
    const std::string expected = std::string("TestThrower.") + GetParam() + " on \"Holder\" failed: boom";
    // A tick hook throws every time it runs: once per frame.
    const bool perFrame = gThrowIn == "update" || gThrowIn == "lateUpdate";
    ASSERT_EQ(errors.size(), perFrame ? 2u : 1u);
    for (const std::string& line : errors) EXPECT_EQ(line, expected);
    gThrowIn.clear();
}

INSTANTIATE_TEST_SUITE_P(EveryHook, CallbackGuardTest,
                         ::testing::Values("awake", "onEnable", "start", "fixedUpdate", "update",
                                           "lateUpdate", "onDisable", "onDestroy"));

}  // namespace
