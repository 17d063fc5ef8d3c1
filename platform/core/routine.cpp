/*
 * Runs coroutines across frames. start() puts one in a record and resumes it until its first
 * co_await, which leads to suspendWith() and queues the record on due_ or endOfFrame_. resumeDue()
 * and resumeEndOfFrame() later drain those queues through resume(), and finish() frees the frame
 * and the record. Queue entries and handles carry an index with a generation, so those left over
 * from a freed record no longer match.
 */
#include "platform/core/routine.h"

#include "platform/core/engine.h"

namespace rs {

// The frame held before is destroyed, and the source is emptied so that two objects don't destroy
// the same frame. Without the self check, a self-move would destroy the routine it should keep.
Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void WaitRequest::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    if (p.scheduler) p.scheduler->suspendWith(p.record, kind, seconds);
}

RoutineScheduler::~RoutineScheduler() {
    for (Record& r : records_)
        if (r.live && r.handle) r.handle.destroy();
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    if (owner.destroyed() || !owner.entity().activeInHierarchy()) {
        engine_.log().error("routine of {} not started: \"{}\" is inactive", owner.type().name,
                            owner.entity().path());
        h.destroy();
        return {};
    }
    uint32_t index;
    if (!freeRecords_.empty()) {
        index = freeRecords_.back();
        freeRecords_.pop_back();
    } else {
        index = static_cast<uint32_t>(records_.size());
        records_.push_back({});
    }
    Record& r = records_[index];
    r.handle = h;
    r.owner = &owner;
    r.wait = WaitKind::None;
    r.running = false;
    r.stopRequested = false;
    r.live = true;
    // Needed before the first resume, because a co_await reads both fields from the promise.
    h.promise().scheduler = this;
    h.promise().record = index;
    ++owner.routineCount_;
    ++live_;
    // Taken before resume(): the routine may run to its end there and bump the generation, or grow
    // records_ and leave r dangling. In the first case the caller gets a handle that is already
    // stale.
    RoutineHandle handle{index, r.generation};
    resume(index);  // runs up to its first wait
    return handle;
}

void RoutineScheduler::suspendWith(uint32_t index, WaitKind kind, double seconds) {
    Record& r = records_[index];
    r.wait = kind;
    const Time& t = engine_.time();
    // Every wait resumes at the earliest in the next frame, even a wait of 0 seconds.
    r.readyFrame = t.frameCount() + 1;
    switch (kind) {
        case WaitKind::Seconds:
            r.wakeTime = t.time() + seconds;
            break;
        case WaitKind::RealSeconds:
            r.wakeTime = t.unscaledTime() + seconds;
            break;
        case WaitKind::EndOfFrame:
            r.readyFrame = t.frameCount();
            endOfFrame_.push_back({index, r.generation});
            return;
        default:
            break;
    }
    due_.push_back({index, r.generation});
}

void RoutineScheduler::resume(uint32_t index) {
    Record* r = &records_[index];
    r->running = true;
    r->wait = WaitKind::None;
    Routine::Handle h = r->handle;
    h.resume();
    r = &records_[index];  // a routine started from inside may have grown the table
    r->running = false;
    // The promise stored the exception, so it is rethrown here to read its message. finish() comes
    // after the logging because it clears the owner.
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            engine_.log().error("routine of {} on \"{}\" failed: {}", r->owner->type().name,
                                r->owner->entity().path(), e.what());
        } catch (...) {
            engine_.log().error("routine of {} failed", r->owner->type().name);
        }
        finish(index);
        return;
    }
    // A stop asked for while the routine ran takes effect here, once it has suspended; a wait it
    // has just queued goes stale when finish() bumps the generation.
    if (h.done() || r->stopRequested) finish(index);
}

void RoutineScheduler::finish(uint32_t index) {
    Record& r = records_[index];
    if (!r.live) return;
    r.live = false;
    r.handle.destroy();
    r.handle = {};
    --r.owner->routineCount_;
    r.owner = nullptr;
    r.wait = WaitKind::None;
    // 0 marks an invalid handle, so the counter wraps from 4294967295 to 1.
    if (++r.generation == 0) r.generation = 1;
    freeRecords_.push_back(index);
    --live_;
}

void RoutineScheduler::stop(RoutineHandle h) {
    if (!h.valid() || h.index >= records_.size()) return;
    Record& r = records_[h.index];
    if (!r.live || r.generation != h.generation) return;
    // A coroutine must not be destroyed while it executes, so a routine that stops itself is only
    // flagged and resume() finishes it.
    if (r.running)
        r.stopRequested = true;
    else
        finish(h.index);
}

void RoutineScheduler::stopAll(Component& owner) {
    if (owner.routineCount_ == 0) return;
    for (uint32_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (!r.live || r.owner != &owner) continue;
        if (r.running)
            r.stopRequested = true;
        else
            finish(i);
    }
}

bool RoutineScheduler::running(RoutineHandle h) const {
    return h.valid() && h.index < records_.size() && records_[h.index].live &&
           records_[h.index].generation == h.generation;
}

void RoutineScheduler::resumeDue() {
    if (due_.empty()) return;
    // A routine that waits again during this pass lands in due_ for a later frame.
    scratch_.swap(due_);
    due_.clear();
    const Time& t = engine_.time();
    const uint64_t frame = t.frameCount();
    for (const Waiting& w : scratch_) {
        const uint32_t index = w.index;
        Record& r = records_[index];
        if (!r.live || r.running || r.generation != w.generation) continue;
        bool ready = false;
        switch (r.wait) {
            case WaitKind::NextFrame:
                ready = frame >= r.readyFrame;
                break;
            case WaitKind::Seconds:
                // Both tests matter: Seconds(0) at frame 100 has already reached its wakeTime, but
                // readyFrame 101 holds it until the next frame.
                ready = frame >= r.readyFrame && t.time() >= r.wakeTime;
                break;
            case WaitKind::RealSeconds:
                ready = frame >= r.readyFrame && t.unscaledTime() >= r.wakeTime;
                break;
            default:
                continue;  // stale entry: the record waits on something else now
        }
        if (ready)
            resume(index);
        else
            due_.push_back(w);
    }
    scratch_.clear();
}

void RoutineScheduler::resumeEndOfFrame() {
    if (endOfFrame_.empty()) return;
    std::vector<Waiting> list;
    // Swapped into a local list so that a routine waiting for the end of the frame again lands in
    // endOfFrame_ for the next call, not in the list being walked.
    list.swap(endOfFrame_);
    const uint64_t frame = engine_.time().frameCount();
    for (const Waiting& w : list) {
        Record& r = records_[w.index];
        if (!r.live || r.running || r.generation != w.generation || r.wait != WaitKind::EndOfFrame) continue;
        if (frame >= r.readyFrame)
            resume(w.index);
        else
            endOfFrame_.push_back(w);
    }
}

}  // namespace rs
