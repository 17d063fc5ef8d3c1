// Timed routines: waits in scaled time, next frame, end of frame; stop rules; many instances.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace {

// Coroutines on a test component write to a log or bump a counter, and the tests start them with
// startRoutine and then step frames to resume them. A body runs inside startRoutine up to its
// first wait; after that the engine's frames drive it. The log therefore shows both the order of
// resumption and which routines were stopped before they could write again.
class Waiter : public rs::Component {
public:
    std::vector<std::string> log;
    // The tag is taken by value because the coroutine keeps its own copy across the wait; a
    // reference to the caller's temporary string would dangle by the time the end line is written.
    rs::Routine afterSeconds(double s, std::string tag) {
        log.push_back(tag + " begin");
        co_await rs::Seconds(s);
        log.push_back(tag + " end");
    }
    rs::Routine frames(int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back("frame " + std::to_string(engine().time().frameCount()));
            co_await rs::NextFrame();
        }
    }
    rs::Routine endOfFrame() {
        co_await rs::EndOfFrame();
        log.push_back("end of frame " + std::to_string(engine().time().frameCount()));
    }
    rs::Routine selfStop() {
        log.push_back("before");
        // The stop is requested while this body is still running, so it takes effect at the next
        // wait, which never resumes.
        stopAllRoutines();
        co_await rs::NextFrame();
        log.push_back("after");  // never reached
    }
    rs::Routine throws() {
        // Waiting first makes the exception surface inside a frame rather than inside
        // startRoutine.
        co_await rs::NextFrame();
        throw std::runtime_error("boom");
    }
    int ticks = 0;
    rs::Routine count() {
        // Has no end of its own, so it lasts until something stops it.
        for (;;) {
            ++ticks;
            co_await rs::NextFrame();
        }
    }
};
RS_COMPONENT(Waiter, "TestWaiter") {}

struct RoutineTest : ::testing::Test {
    rstest::TestEngine te{{.loadProject = false, .installModules = false}};
    rs::Engine& e = te.engine();
    rs::Entity& ent = e.createEntity("W");
    Waiter* w = ent.addComponent<Waiter>();
};

TEST_F(RoutineTest, SecondsOfScaledTimeAndTimeScaleZero) {
    w->startRoutine(w->afterSeconds(0.1, "a"));
    EXPECT_EQ(w->log, std::vector<std::string>{"a begin"}) << "runs synchronously up to its first wait";
    e.time().setTimeScale(0);
    // 30 frames of 0.02 are 0.6 s of real time, well past the 0.1 s wait, yet no scaled time
    // passes.
    te.frames(30, 0.02f);
    EXPECT_EQ(w->log.size(), 1u) << "time scale 0 holds scaled waits";
    e.time().setTimeScale(1);
    // Four frames make 0.08 s, short of 0.1; two more make 0.12. The exact 0.10 boundary is not
    // checked, so rounding cannot decide the result.
    te.frames(4, 0.02f);
    EXPECT_EQ(w->log.size(), 1u);
    te.frames(2, 0.02f);
    EXPECT_EQ(w->log.back(), "a end");
}

TEST_F(RoutineTest, NextFrameAndEndOfFrame) {
    e.frame(0.01f);  // frame 1 done
    w->startRoutine(w->frames(3));
    w->startRoutine(w->endOfFrame());
    te.frames(3);
    // "frame 1" is written during startRoutine, while the count is still 1. In frame 2 the
    // next-frame wait resumes before the end-of-frame one.
    EXPECT_EQ(w->log, (std::vector<std::string>{"frame 1", "frame 2", "end of frame 2", "frame 3"}));
}

TEST_F(RoutineTest, StopByHandleDisableAndDestroy) {
    auto h = w->startRoutine(w->afterSeconds(0.05, "h"));
    EXPECT_TRUE(e.routines().running(h));
    w->stopRoutine(h);
    EXPECT_FALSE(e.routines().running(h));

    // Disabling the component keeps its routines; deactivating the entity stops them.
    w->startRoutine(w->count());
    w->setEnabled(false);
    te.frames(2);
    // One tick from the start itself plus two from the frames run while disabled.
    EXPECT_EQ(w->ticks, 3);
    ent.setActive(false);
    te.frames(2);
    EXPECT_EQ(w->ticks, 3);
    ent.setActive(true);
    w->startRoutine(w->count());
    // The routine stopped by deactivation does not come back with the entity, so just the new one
    // is counted.
    EXPECT_EQ(e.routines().count(), 1u);
    e.destroy(ent);
    te.frames(1);
    EXPECT_EQ(e.routines().count(), 0u);
    te.frames(3);
    EXPECT_EQ(e.log().count(rs::LogLevel::Error), 0u);
}

TEST_F(RoutineTest, SelfStopAndFailure) {
    w->startRoutine(w->selfStop());
    te.frames(2);
    EXPECT_EQ(w->log, std::vector<std::string>{"before"});
    w->startRoutine(w->throws());
    te.frames(2);
    // The exception is caught by the engine and logged, and the failed routine is dropped from the
    // count.
    EXPECT_TRUE(e.log().contains("boom"));
    EXPECT_EQ(e.routines().count(), 0u);
}

TEST_F(RoutineTest, ManyInstancesOfOneRoutine) {
    // Waits run from 0 to 0.04 s, 20 routines for each length; ten frames give 0.2 s, enough for
    // all of them.
    for (int i = 0; i < 100; ++i) w->startRoutine(w->afterSeconds(0.01 * (i % 5), "r"));
    te.frames(10, 0.02f);
    EXPECT_EQ(std::count(w->log.begin(), w->log.end(), "r end"), 100);
}

TEST_F(RoutineTest, InactiveOwnerCannotStart) {
    ent.setActive(false);
    auto h = w->startRoutine(w->count());
    EXPECT_FALSE(h.valid());
    EXPECT_TRUE(e.log().contains("not started"));
}

}  // namespace
