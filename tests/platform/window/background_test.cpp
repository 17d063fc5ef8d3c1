// The desktop window's lifecycle events: whatever sends the app to the background or pauses it
// writes the stored settings at once, since the system may end it there without another word.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/settings/settings.h"
#include "platform/window/window.h"
#include "support/test_engine.h"

namespace {

int onDisk(const std::string& dir) {
    rs::Settings s;
    if (!s.open(dir, nullptr)) return -1;
    return s.getInt("COINS", -1);
}

SDL_Event appEvent(Uint32 type) {
    SDL_Event ev{};
    ev.type = type;
    return ev;
}

SDL_Event windowEvent(Uint8 which) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = which;
    return ev;
}

// The window runs in a child process that ends with _exit: the display driver keeps
// allocations of its own until the process ends, which the leak checker would count against us.
TEST(WindowBackground, LeavingTheForegroundWritesTheSettings) {
    struct Case {
        const char* name;
        SDL_Event event;
        bool writes;
    };
    const Case cases[] = {
        {"moved", windowEvent(SDL_WINDOWEVENT_MOVED), false},
        {"will enter background", appEvent(SDL_APP_WILLENTERBACKGROUND), true},
        {"did enter background", appEvent(SDL_APP_DIDENTERBACKGROUND), true},
        {"terminating", appEvent(SDL_APP_TERMINATING), true},
        {"low memory", appEvent(SDL_APP_LOWMEMORY), true},
        {"minimised", windowEvent(SDL_WINDOWEVENT_MINIMIZED), true},
        {"hidden", windowEvent(SDL_WINDOWEVENT_HIDDEN), true},
        {"focus lost", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), true},
    };
    const std::string dir = rstest::tempDir("window-background");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        auto report = [&](const std::string& line) {
            if (write(fds[1], line.data(), line.size()) < 0) _exit(4);
        };
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);  // a real SDL window that needs no display
        rstest::TestEngine te({.installModules = false, .dataDir = dir});
        std::string error;
        std::unique_ptr<rs::Window> window = rs::openWindow(te.engine(), {}, &error);
        if (!window) {
            report(error);
            _exit(77);
        }
        window->pumpEvents(te.engine());  // whatever SDL queued while opening
        int coins = 0;
        for (const Case& c : cases) {
            const int before = onDisk(dir);
            te->settings().setInt("COINS", ++coins);
            SDL_Event ev = c.event;
            if (SDL_PushEvent(&ev) != 1) report(std::string(c.name) + ": " + SDL_GetError() + "\n");
            if (!window->pumpEvents(te.engine())) report(std::string(c.name) + ": the window closed\n");
            const int stored = onDisk(dir);
            if (stored != (c.writes ? coins : before))
                report(std::string(c.name) + ": " + std::to_string(stored) + " on disk\n");
        }
        _exit(0);
    }
    close(fds[1]);
    std::string failures;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) failures.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the window process died: " << status;
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no offscreen window here: " << failures;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(failures, "");
}

}  // namespace
