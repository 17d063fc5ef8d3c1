// The desktop window's lifecycle events: whatever sends the app to the background or pauses it
// writes the stored settings at once, since the system may end it there without another word.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/settings/settings.h"
#include "platform/window/window.h"
#include "support/test_engine.h"

namespace {

// Opens a second Settings object on the directory, so it sees what was written there and not the
// engine's values in memory. -1 stands both for a failed open and for no stored COINS.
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

// SDL gives finger positions as fractions of the window, 0 to 1, not as pixels. All fingers share
// one touch device here and differ by finger id.
SDL_Event fingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.touchId = 1;
    ev.tfinger.fingerId = finger;
    ev.tfinger.x = x;
    ev.tfinger.y = y;
    return ev;
}

// Window events share one SDL type. The kind is in window.event, so appEvent() cannot build them.
SDL_Event windowEvent(Uint8 which) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = which;
    return ev;
}

// The window runs in a child process that ends with _exit: the display driver keeps
// allocations of its own until the process ends, which the leak checker would count against us.
TEST(WindowBackground, LeavingTheForegroundWritesTheSettings) {
    // writes tells whether the new COINS value must be on disk by the time pumpEvents() returns.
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
        {"restored", windowEvent(SDL_WINDOWEVENT_RESTORED), false},
        {"did enter foreground", appEvent(SDL_APP_DIDENTERFOREGROUND), false},
    };
    const std::string dir = rstest::tempDir("window-background");
    // The child has its own copy of the test's memory, so a gtest failure recorded there would not
    // reach the parent. Problems come back as text through this pipe and through the exit status.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        // A status of 4 means the pipe could not be written. The parent expects 0, so the test
        // still fails without a message.
        auto report = [&](const std::string& line) {
            if (write(fds[1], line.data(), line.size()) < 0) _exit(4);
        };
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);  // a real SDL window that needs no display
        // The engine stores its settings in the same directory that onDisk() reads.
        rstest::TestEngine te({.installModules = false, .dataDir = dir});
        std::string error;
        std::unique_ptr<rs::Window> window = rs::openWindow(te.engine(), {}, &error);
        if (!window) {
            report(error);
            // 77 is the agreed status for "no window could be opened", which the parent turns into
            // a skip with the text sent just before.
            _exit(77);
        }
        // Clearing the queue first keeps a start-up event, such as a change of focus, from being
        // handled inside the first case and blamed on it.
        window->pumpEvents(te.engine());  // whatever SDL queued while opening
        int coins = 0;
        for (const Case& c : cases) {
            const int before = onDisk(dir);
            // Each case stores a new number, so an old value on disk cannot pass for a fresh
            // write.
            te->settings().setInt("COINS", ++coins);
            SDL_Event ev = c.event;
            // SDL_PushEvent() returns 1 only if the event was queued. 0 means a filter dropped it
            // and a negative value is an error, and in both cases the check below would prove
            // nothing.
            if (SDL_PushEvent(&ev) != 1) report(std::string(c.name) + ": " + SDL_GetError() + "\n");
            if (!window->pumpEvents(te.engine())) report(std::string(c.name) + ": the window closed\n");
            const int stored = onDisk(dir);
            // "moved" sets 1 and the disk must stay as it was. "will enter background" sets 2 and
            // 2 must be stored. "restored" sets 9 while the 8 from "focus lost" must remain.
            if (stored != (c.writes ? coins : before))
                report(std::string(c.name) + ": " + std::to_string(stored) + " on disk\n");
        }
        // Leaving here also keeps the child from returning into the test runner and running the
        // remaining tests a second time.
        _exit(0);
    }
    // While the parent holds a write end of its own, read() below would not see the end of the
    // data and would wait forever.
    close(fds[1]);
    std::string failures;
    char buf[256];
    // Reads to the end before waiting for the child. In the other order a child with more text
    // than the pipe holds would block in write() while the parent waits for it.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) failures.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the window process died: " << status;
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no offscreen window here: " << failures;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The child exits with 0 even when cases failed, so the text has to be checked as well as the
    // status.
    EXPECT_EQ(failures, "");
}

// A sound device that remembers which voices are paused.
class PauseRecordingDevice : public rs::AudioDevice {
public:
    // The map stays with the caller, which can still read it after the device has been handed to
    // the audio module. It has to live as long as the device is used.
    explicit PauseRecordingDevice(std::map<uint32_t, bool>* paused) : paused_(paused) {}
    const char* name() const override { return "recording"; }
    uint32_t createBuffer(const rs::AudioClip&) override { return 1; }
    // Ids count up from 1 and are not reused after a stop. A new voice begins as not paused.
    uint32_t startVoice(uint32_t, const rs::VoiceParams&, float) override {
        (*paused_)[++voices_] = false;
        return voices_;
    }
    void updateVoice(uint32_t, const rs::VoiceParams&) override {}
    void pauseVoice(uint32_t voice, bool paused) override {
        // Without the lookup, operator[] would add an entry for a voice that has already stopped,
        // and the voice count would be wrong.
        if (paused_->count(voice)) (*paused_)[voice] = paused;
    }
    void stopVoice(uint32_t voice) override { paused_->erase(voice); }
    void setListener(const rs::Vec3&, const rs::Vec3&, const rs::Vec3&, float) override {}
    size_t voiceCount() const override { return paused_->size(); }

private:
    std::map<uint32_t, bool>* paused_;
    uint32_t voices_ = 0;
};

// A phone's pause and resume, as SDL reports them, in the window's own event pump: the game
// stops its clocks and its sound and writes what the player earned; back in the foreground it
// continues from where it was, however long it was away.
TEST(WindowBackground, PauseStopsTimeAndSoundAndResumeContinues) {
    const std::string dir = rstest::tempDir("window-pause");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        std::string failures;
        // Collects failures without stopping, so one run reports all of them in a single write at
        // the end.
        auto check = [&](bool ok, const std::string& what) {
            if (!ok) failures += what + "\n";
        };
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        rstest::TestEngine te({.installModules = false, .dataDir = dir});
        rs::Engine& engine = te.engine();
        std::map<uint32_t, bool> voices;
        engine.addModule<rs::AudioModule>(std::make_unique<PauseRecordingDevice>(&voices));
        std::string error;
        std::unique_ptr<rs::Window> window = rs::openWindow(engine, {}, &error);
        if (!window) {
            if (write(fds[1], error.data(), error.size()) < 0) _exit(4);
            _exit(77);
        }
        window->pumpEvents(engine);
        std::vector<int16_t> samples(8000 * 10, 1000);  // ten seconds of a steady tone
        rs::Entity& e = engine.createEntity("Music");
        rs::AudioSource* music = e.addComponent<rs::AudioSource>();
        // The play() below is then the only start, which the later check for exactly one voice
        // relies on.
        music->playOnAwake = false;
        music->loop = true;
        music->clip = rs::AudioClip::fromSamples("tone", 8000, 1, samples);
        music->play();
        // A finger held on the screen (on the fire button, say) when the app is sent away.
        SDL_Event hold = fingerEvent(SDL_FINGERDOWN, 77, 0.9f, 0.8f);
        SDL_PushEvent(&hold);
        window->pumpEvents(engine);
        // 30 frames of 0.02 s make 0.6 s, enough to pass the 0.5 s that the check below asks for.
        te.frames(30, 0.02f);
        check(engine.input().touchCount() == 1, "the held finger is on the screen");
        // Kept for exact comparison later. A stopped clock adds nothing, so == is the right test
        // even for floating point.
        const double gameTime = engine.time().time(), realTime = engine.time().unscaledTime();
        const float musicTime = music->time();
        const uint64_t steps = engine.time().frameCount();
        check(gameTime > 0.5 && musicTime > 0.5f, "the game and the music run before the pause");

        engine.settings().setInt("COINS", 250);  // earned just before the pause: not yet written
        SDL_Event pause = appEvent(SDL_APP_WILLENTERBACKGROUND);
        SDL_PushEvent(&pause);
        // No frame runs before the next checks, so the save, the switch to background and the
        // silencing must all happen inside pumpEvents().
        check(window->pumpEvents(engine), "the window stays open in the background");
        check(engine.inBackground(), "the pause reaches the engine");
        check(onDisk(dir) == 250,
              "the pause writes the settings: " + std::to_string(onDisk(dir)) + " on disk");
        // The size is tested first because begin() must not be dereferenced on an empty map.
        check(voices.size() == 1 && voices.begin()->second, "the pause silences the music");
        // These frames add up to 5 s, which would show at once in any clock that was still
        // running.
        te.frames(50, 0.1f);  // whatever frames still run while away
        check(engine.time().time() == gameTime, "game time stands still in the background");
        check(engine.time().unscaledTime() == realTime, "real time stands still in the background");
        // Silenced is not stopped: the source still counts as playing, which lets it go on without
        // another play().
        check(music->time() == musicTime && music->isPlaying(), "the music keeps its place");
        check(engine.input().touchCount() == 0, "the finger the system took away was cancelled");

        SDL_Event willResume = appEvent(SDL_APP_WILLENTERFOREGROUND);
        SDL_PushEvent(&willResume);
        window->pumpEvents(engine);
        check(engine.inBackground(), "the game waits for the surface: no resume before \"did enter\"");
        SDL_Event resume = appEvent(SDL_APP_DIDENTERFOREGROUND);
        SDL_PushEvent(&resume);
        check(window->pumpEvents(engine), "the window stays open on the return");
        check(!engine.inBackground(), "the return reaches the engine");
        check(!voices.begin()->second, "the music plays again");
        // This frame comes after the resume, so it is not covered by the background pause and its
        // 300 s must be dropped separately.
        te.frames(1, 300.0f);  // the first frame back spans the five minutes away
        check(engine.time().time() == gameTime, "the time away is not played");
        // Finger 77 was cancelled by the pause, so its lift arrives for a touch that is no longer
        // there.
        SDL_Event lifted = fingerEvent(SDL_FINGERUP, 77, 0.9f, 0.8f);  // a late lift changes nothing
        SDL_PushEvent(&lifted);
        SDL_Event next = fingerEvent(SDL_FINGERDOWN, 78, 0.2f, 0.5f);
        SDL_PushEvent(&next);
        window->pumpEvents(engine);
        te.frames(10, 0.02f);
        // The ten frames of 0.02 s add 0.2 s to the time noted before the pause. The small
        // tolerance covers rounding in the sums.
        check(std::abs(engine.time().time() - (gameTime + 0.2)) < 1e-4, "the game continues");
        check(std::abs(music->time() - (musicTime + 0.2f)) < 1e-3f, "the music continues from its place");
        // 50 frames away, 1 on the return and 10 after it make 61. Frames go on being counted in
        // the background although time does not move.
        check(engine.time().frameCount() == steps + 61, "every frame was counted");
        // SDL's finger 78 appears as 0 because the engine gives out its own numbers, and the
        // cancelled finger must have freed the first one.
        check(engine.input().touchCount() == 1 && engine.input().touch(0)->fingerId == 0,
              "the next finger is the first on the screen again");
        if (!failures.empty() && write(fds[1], failures.data(), failures.size()) < 0) _exit(4);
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
    // Has to come before the status check, where 77 would count as a failure.
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no offscreen window here: " << failures;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(failures, "");
}

}  // namespace
