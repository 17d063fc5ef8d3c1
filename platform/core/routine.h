#pragma once
// Timed routines as C++20 coroutines. A component starts one with startRoutine(); inside it,
//
//     co_await Seconds(2.0f);   // scaled game time: a time scale of 0 holds it
//     co_await NextFrame();     // resumes in the routine slot of the next frame
//     co_await EndOfFrame();    // resumes after this frame's render
//
// A routine runs synchronously up to its first wait. All routines of a component stop when the
// component or its entity is destroyed, or when the entity is deactivated.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <vector>

#include "platform/core/object.h"

namespace rs {

class Component;
class RoutineScheduler;

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        uint32_t record = 0;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        std::exception_ptr error;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool valid() const { return generation != 0; }
};

enum class WaitKind : uint8_t { None, Seconds, RealSeconds, NextFrame, EndOfFrame };

struct WaitRequest {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits seconds of scaled game time.
inline WaitRequest Seconds(double s) {
    return {WaitKind::Seconds, s};
}
// Waits seconds of unscaled (real) time; still resumes while the game is paused.
inline WaitRequest RealSeconds(double s) {
    return {WaitKind::RealSeconds, s};
}
inline WaitRequest NextFrame() {
    return {WaitKind::NextFrame, 0};
}
inline WaitRequest EndOfFrame() {
    return {WaitKind::EndOfFrame, 0};
}

class Engine;

class RoutineScheduler {
public:
    explicit RoutineScheduler(Engine& engine) : engine_(engine) {}
    ~RoutineScheduler();

    RoutineHandle start(Component& owner, Routine routine);
    void stop(RoutineHandle h);
    void stopAll(Component& owner);
    bool running(RoutineHandle h) const;

    // Frame slots.
    void resumeDue();         // next-frame and timed waits
    void resumeEndOfFrame();  // end-of-frame waits
    size_t count() const { return live_; }

    void suspendWith(uint32_t record, WaitKind kind, double seconds);

private:
    struct Record {
        Routine::Handle handle;
        Component* owner = nullptr;
        uint32_t generation = 1;
        WaitKind wait = WaitKind::None;
        uint64_t readyFrame = 0;
        double wakeTime = 0;
        bool running = false;
        bool stopRequested = false;
        bool live = false;
    };
    void resume(uint32_t index);
    void finish(uint32_t index);

    Engine& engine_;
    std::vector<Record> records_;
    std::vector<uint32_t> freeRecords_;
    struct Waiting {
        uint32_t index;
        uint32_t generation;  // entries of a record that was freed and reused are stale
    };
    std::vector<Waiting> due_;         // waiting on time or next frame
    std::vector<Waiting> endOfFrame_;  // waiting on the end of the frame
    std::vector<Waiting> scratch_;
    size_t live_ = 0;
};

}  // namespace rs
