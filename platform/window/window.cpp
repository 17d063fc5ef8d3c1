/*
 * Keeps the window factory in a function-local static, so a backend can register even during
 * static initialisation; openWindow() gives null and a reason until one has.
 */
#include "platform/window/window.h"

namespace rs {
namespace {
WindowFactory& factory() {
    static WindowFactory f = nullptr;
    return f;
}
}  // namespace

void registerWindowFactory(WindowFactory f) {
    factory() = f;
}

std::unique_ptr<Window> openWindow(Engine& engine, const WindowOptions& options, std::string* error) {
    if (!factory()) {
        if (error) *error = "this build has no window backend";
        return nullptr;
    }
    return factory()(engine, options, error);
}

}  // namespace rs
