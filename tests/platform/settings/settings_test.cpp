// Stored settings: values by type, persistence, damaged files kept aside, and saves that survive
// being killed at any moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

#include "platform/core/log.h"
#include "platform/settings/settings.h"
#include "support/test_engine.h"

namespace fs = std::filesystem;

namespace {

TEST(Settings, TypedValuesDefaultsAndPersistence) {
    std::string dir = rstest::tempDir("settings");
    rs::Log log;
    log.setEcho(false);
    {
        rs::Settings s;
        ASSERT_TRUE(s.open(dir, &log));
        EXPECT_EQ(s.getInt("Level", 0), 0);
        EXPECT_EQ(s.getInt("MusicPreference", 1), 1);
        s.setInt("Level", 3);
        s.setFloat("Volume", 2.0f);
        s.setString("Name", "张三 \"quoted\"");
        s.setInt("Gone", 1);
        s.deleteKey("Gone");
        // The ends of each type's range round-trip (just past them the file counts as damaged).
        s.setInt("Max", std::numeric_limits<int>::max());
        s.setInt("Min", std::numeric_limits<int>::min());
        s.setFloat("Huge", std::numeric_limits<float>::max());
        // Bytes that are not UTF-8 are stored as replacement characters, not a failed save.
        s.setString("Typed", "ok \xff");
        EXPECT_FALSE(s.hasKey("Gone"));
        // Reading with the wrong type gives the default, never a converted value.
        EXPECT_EQ(s.getInt("Volume", -1), -1);
        ASSERT_TRUE(s.flush());
    }
    rs::Settings again;
    ASSERT_TRUE(again.open(dir, &log));
    EXPECT_EQ(again.getInt("Level"), 3);
    EXPECT_EQ(again.getFloat("Volume"), 2.0f) << "2.0 stays a float";
    EXPECT_EQ(again.getString("Name"), "张三 \"quoted\"");
    EXPECT_FALSE(again.hasKey("Gone"));
    EXPECT_EQ(again.getInt("Max"), std::numeric_limits<int>::max());
    EXPECT_EQ(again.getInt("Min"), std::numeric_limits<int>::min());
    EXPECT_EQ(again.getFloat("Huge"), std::numeric_limits<float>::max());
    EXPECT_EQ(again.getString("Typed"), "ok \xEF\xBF\xBD");
    EXPECT_EQ(log.count(rs::LogLevel::Warning), 0u);
}

TEST(Settings, DamagedFileIsKeptAsideAndPlayStartsFromDefaults) {
    struct Case {
        const char* name;
        const char* text;
        const char* place = "";  // what the warning names
    };
    // A number outside its type's range is damage too: reading it would store another value
    // (99999999999 would come back as 1215752191).
    const Case cases[] = {
        {"truncated", "{\"version\": 1, \"values\": {\"COINS\": 12"},
        {"not json", "\x01\x02garbage"},
        {"wrong shape", "[1, 2, 3]"},
        {"bad value", "{\"version\": 1, \"values\": {\"COINS\": [1]}}", "values.COINS: unsupported type [1]"},
        {"int too large", "{\"version\": 1, \"values\": {\"COINS\": 99999999999}}",
         "values.COINS: expected an integer from -2147483648 to 2147483647, got number 99999999999"},
        {"int too small", "{\"version\": 1, \"values\": {\"Level\": -2147483649}}",
         "values.Level: expected an integer"},
        {"float too large", "{\"version\": 1, \"values\": {\"Volume\": {\"f\": 1e39}}}",
         "values.Volume.f: expected a number from -3.4e38 to 3.4e38"},
        {"double too large", "{\"version\": 1, \"values\": {\"Volume\": 1e400}}",
         "column 37: number out of range: 1e400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = rstest::tempDir("settings-damaged");
        { std::ofstream(dir + "/settings.json") << c.text; }
        rs::Log log;
        log.setEcho(false);
        rs::Settings s;
        ASSERT_TRUE(s.open(dir, &log));
        EXPECT_EQ(s.getInt("COINS", 0), 0);
        EXPECT_EQ(log.count(rs::LogLevel::Warning), 1u);
        EXPECT_TRUE(log.contains("damaged"));
        EXPECT_TRUE(log.contains(std::string("/settings.json: ") + c.place)) << log.lines().back().text;
        int aside = 0;
        for (auto& f : fs::directory_iterator(dir)) {
            if (f.path().filename().string().find("settings.json.damaged-") == 0) {
                ++aside;
                std::ifstream in(f.path());
                std::string kept((std::istreambuf_iterator<char>(in)), {});
                EXPECT_EQ(kept, c.text) << "the damaged file is kept byte for byte";
            }
        }
        EXPECT_EQ(aside, 1);
        s.setInt("COINS", 5);
        EXPECT_TRUE(s.flush());
    }
}

// A child saves a rising counter in a loop and reports each completed flush through a pipe; it is
// killed with SIGKILL at a random moment. The file must always load and hold at least the last
// reported value.
TEST(Settings, KilledWhileSavingNeverLosesAFlushedValue) {
    std::mt19937 rng(20240601);
    for (int round = 0; round < 12; ++round) {
        std::string dir = rstest::tempDir("settings-kill");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            rs::Settings s;
            if (!s.open(dir, nullptr)) _exit(3);
            std::string padding(2000, 'x');  // a bigger file widens the window for a torn write
            for (int i = 1;; ++i) {
                s.setInt("counter", i);
                s.setString("padding", padding + std::to_string(i));
                if (!s.flush()) _exit(4);
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(5);
            }
        }
        close(fds[1]);
        usleep(std::uniform_int_distribution<int>(2000, 40000)(rng));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped on its own with status " << status;
        int last = 0, v;
        while (read(fds[0], &v, sizeof v) == sizeof v) last = v;
        close(fds[0]);

        rs::Log log;
        log.setEcho(false);
        rs::Settings s;
        ASSERT_TRUE(s.open(dir, &log));
        EXPECT_EQ(log.count(rs::LogLevel::Warning), 0u) << "round " << round << ": the file was damaged";
        EXPECT_GE(s.getInt("counter", 0), last) << "round " << round;
        if (int counter = s.getInt("counter", 0); counter > 0) {  // killed before its first save: no file yet
            EXPECT_EQ(s.getString("padding").size(), 2000 + std::to_string(counter).size());
        }
    }
}

int onDisk(const std::string& dir, const char* key) {
    rs::Settings s;
    if (!s.open(dir, nullptr)) return -1;
    return s.getInt(key, -1);
}

// Changes reach the disk on their own a short delay after the first unsaved one, all of them in
// one write; a value changed on every frame costs a write per delay, not one per frame. The
// clock is the test's, stepped as frames at the shipped rates.
TEST(Settings, ChangesAreWrittenWithinTheDelayAndCoalesced) {
    for (int fps : {20, 60, 144}) {
        SCOPED_TRACE(fps);
        std::string dir = rstest::tempDir("settings-delay");
        double now = 100;
        rs::Settings s;
        ASSERT_TRUE(s.open(dir, nullptr));
        s.setClock([&] { return now; });
        ASSERT_DOUBLE_EQ(s.flushDelay(), 0.5);
        const double frame = 1.0 / fps;
        int writes = 0, frames = 0;
        // Two seconds of a counter stored every frame.
        for (; now < 102 - 1e-9; now += frame, ++frames) {
            s.setInt("counter", frames);
            if (s.flushIfDue()) {
                ++writes;
                EXPECT_EQ(onDisk(dir, "counter"), frames) << "a write holds everything changed by then";
            }
        }
        EXPECT_GE(writes, 3);
        EXPECT_LE(writes, 4);
        // One change, then quiet frames: on disk within the delay and one frame, written once.
        s.flush();
        s.setInt("coins", 10);
        int wroteAt = -1;
        for (int f = 1; f <= fps; ++f) {
            now += frame;
            if (s.flushIfDue()) {
                EXPECT_EQ(wroteAt, -1) << "written once";
                wroteAt = f;
            }
        }
        EXPECT_GT(wroteAt * frame, 0.5 - 1e-6);
        EXPECT_LE(wroteAt * frame, 0.5 + frame + 1e-6);
        EXPECT_EQ(onDisk(dir, "coins"), 10);
    }
}

// The engine's frame writes due settings, and going to the background writes them at once.
TEST(Settings, EngineFlushesDueChangesAndOnEnteringTheBackground) {
    std::string dir = rstest::tempDir("settings-engine-delay");
    rstest::TestEngine te({.loadProject = false, .installModules = false, .dataDir = dir});
    double now = 0;
    te->settings().setClock([&] { return now; });
    te->settings().setInt("COINS", 10);
    te.frames(1);
    EXPECT_EQ(onDisk(dir, "COINS"), -1) << "not before the delay";
    now = 0.6;
    te.frames(1);
    EXPECT_EQ(onDisk(dir, "COINS"), 10);
    te->settings().setInt("COINS", 20);
    te->enterBackground();
    EXPECT_EQ(onDisk(dir, "COINS"), 20);
}

TEST(Settings, EngineUsesTheDataFolder) {
    std::string dir = rstest::tempDir("settings-engine");
    {
        rstest::TestEngine te({.loadProject = false, .installModules = false, .dataDir = dir});
        te->settings().setInt("COINS", 40);
    }  // the engine flushes when it ends
    rstest::TestEngine te({.loadProject = false, .installModules = false, .dataDir = dir});
    EXPECT_EQ(te->settings().getInt("COINS"), 40);
}

}  // namespace
