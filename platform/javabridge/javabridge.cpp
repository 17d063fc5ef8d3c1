#include "platform/javabridge/javabridge.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/core/log.h"

namespace rs {
namespace {
// Process-wide like the VM it stands for. The bridge pointer is swapped only on the main thread
// between calls; the log target is read from Java threads too, so it sits behind a lock.
std::unique_ptr<JavaBridge>& bridgeSlot() {
    static std::unique_ptr<JavaBridge> bridge = makeNullJavaBridge();
    return bridge;
}
struct LogTarget {
    std::mutex mutex;
    Log* log = nullptr;
    std::thread::id owner;
};
LogTarget& logTarget() {
    static LogTarget target;
    return target;
}
}  // namespace

JavaBridge& javaBridge() {
    return *bridgeSlot();
}

std::unique_ptr<JavaBridge> setJavaBridge(std::unique_ptr<JavaBridge> bridge) {
    std::unique_ptr<JavaBridge> previous = std::move(bridgeSlot());
    bridgeSlot() = bridge ? std::move(bridge) : makeNullJavaBridge();
    return previous;
}

void setJavaBridgeLog(Log* log) {
    LogTarget& t = logTarget();
    std::lock_guard lock(t.mutex);
    t.log = log;
    t.owner = std::this_thread::get_id();
}

Log* javaBridgeLog() {
    LogTarget& t = logTarget();
    std::lock_guard lock(t.mutex);
    return t.log;
}

void javaBridgeError(const std::string& line) {
    LogTarget& t = logTarget();
    Log* log = nullptr;
    {
        std::lock_guard lock(t.mutex);
        if (t.owner == std::this_thread::get_id()) log = t.log;
    }
    if (log)
        log->error("{}", line);
    else
        std::fprintf(stderr, "error: %s\n", line.c_str());
}

}  // namespace rs
