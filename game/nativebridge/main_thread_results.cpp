/*
 * Carries callbacks from Java threads to the main thread through one mutex-guarded queue shared by
 * the whole process. The module's input step drains it each frame. Each module also points the
 * Java bridge's log at its engine, and the last one destroyed empties the queue.
 */
#include "game/nativebridge/main_thread_results.h"

#include <deque>
#include <mutex>

#include "platform/core/engine.h"
#include "platform/javabridge/javabridge.h"

namespace game {
namespace {

// The one lock of the game: Java threads post here, the main thread takes the whole queue.
struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> items;
    int modules = 0;  // live NativeBridgeModules (main thread only)
};
Queue& queue() {
    static Queue q;
    return q;
}

const rs::ModuleInstallerRegistrar kInstaller(5, "nativebridge",
                                              [](rs::Engine& engine, const rs::ModuleOptions&) {
                                                  engine.addModule<NativeBridgeModule>(engine);
                                              });

}  // namespace

void MainThreadResults::post(std::function<void()> delivery) {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.items.push_back(std::move(delivery));
}

size_t MainThreadResults::deliver() {
    std::deque<std::function<void()>> due;
    {
        Queue& q = queue();
        std::lock_guard lock(q.mutex);
        // The swap empties the shared queue in one step and the lock ends with this block, so a
        // callback that posts again neither deadlocks on the mutex nor joins the batch being run.
        due.swap(q.items);
    }
    for (auto& d : due) d();
    return due.size();
}

size_t MainThreadResults::pending() {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    return q.items.size();
}

void MainThreadResults::clear() {
    // Declared before the lock, so it is destroyed after the unlock and whatever the callbacks
    // captured is released outside the mutex.
    std::deque<std::function<void()>> dropped;
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    dropped.swap(q.items);
}

NativeBridgeModule::NativeBridgeModule(rs::Engine& engine) : engine_(engine) {
    ++queue().modules;
    rs::setJavaBridgeLog(&engine.log());
}

NativeBridgeModule::~NativeBridgeModule() {
    // Another engine may have installed its own log since, and that one must stay.
    if (rs::javaBridgeLog() == &engine_.log()) rs::setJavaBridgeLog(nullptr);
    if (--queue().modules == 0) MainThreadResults::clear();
}

void NativeBridgeModule::onInput(rs::Engine&) {
    MainThreadResults::deliver();
}

}  // namespace game
