// Rewards reach the disk without waiting for a scene change: a phone ends a background app
// without a word, so the game is killed (SIGKILL) one second after a kill reward, a watched video
// or a purchase, and the reward must be in the settings file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <utility>
#include <vector>

#include "game/common/settings_keys.h"
#include "game/nativebridge/fake_java_bridge.h"
#include "shop_fixture.h"

namespace {

struct Reward {
    const char* name;
    const char* scene;
    std::vector<std::pair<const char*, int>> before;  // stored before the scene opens
    std::function<void(rstest::TestEngine&, bridgetest::FakeJavaBridge&)> earn;
    std::vector<std::pair<const char*, int>> onDisk;
};

void send(rs::Engine& e, const char* entity, const char* method) {
    e.find(entity)->sendMessage(rs::MessageId(method), {}, rs::SendOptions::RequireReceiver);
}

// Runs in the child: plays the scene, earns the reward, reports it through the pipe, then plays
// on in real time (60 frames a second) until it is killed.
[[noreturn]] void playUntilKilled(const Reward& r, const std::string& content, const std::string& data,
                                  int report) {
    rstest::TestEngine te({.dataDir = data, .contentDir = content});
    bridgetest::ScopedFakeBridge java;
    for (const auto& [key, value] : r.before) te->settings().setInt(key, value);
    std::string error;
    if (!te->scenes().loadNow(r.scene, &error)) _exit(3);
    te.frames(1);
    r.earn(te, *java.fake);
    const char done = 1;
    if (write(report, &done, 1) != 1) _exit(4);
    for (;;) {
        te.frames(1);
        usleep(1000000 / 60);
    }
}

TEST(StoredRewards, ARewardIsOnDiskOneSecondAfterItWasEarned) {
    using game::keys::Coins;
    const Reward rewards[] = {
        {"kill reward",
         "Game",
         {},
         [](rstest::TestEngine& te, bridgetest::FakeJavaBridge&) { send(te.engine(), "Level", "AddMoney"); },
         {{Coins, 10}}},
        {"video reward",
         "Shop",
         {{Coins, 150}, {game::keys::CurrentCharacter, 1}},
         [](rstest::TestEngine& te, bridgetest::FakeJavaBridge& java) {
             send(te.engine(), "Carousel", "addMoeny");
             java.calls.back().proxy->invoke("onResult", game::QN::SUCC);
             te.frames(1);  // results reach the main thread at the start of a frame
         },
         {{Coins, 350}}},
        {"purchase",
         "Shop",
         {{Coins, 300}, {game::keys::CurrentCharacter, 1}},
         [](rstest::TestEngine& te, bridgetest::FakeJavaBridge&) {
             send(te.engine(), "Carousel", "UnlockButton");
         },
         {{Coins, 0}, {"CHEAP (CLONE)", 1}}},
    };
    rstest::TempContent content = shoptest::makeShopContent();
    for (const Reward& r : rewards) {
        SCOPED_TRACE(r.name);
        const std::string data = rstest::tempDir("stored-rewards");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            playUntilKilled(r, content.dir(), data, fds[1]);
        }
        close(fds[1]);
        char done = 0;
        const bool earned = read(fds[0], &done, 1) == 1;
        close(fds[0]);
        if (earned) usleep(1000000);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(earned) << "the game stopped before it earned the reward, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game stopped on its own with status " << status;

        rs::Log log;
        log.setEcho(false);
        rs::Settings stored;
        ASSERT_TRUE(stored.open(data, &log));
        EXPECT_EQ(log.count(rs::LogLevel::Warning), 0u) << "the file was damaged";
        for (const auto& [key, value] : r.onDisk) EXPECT_EQ(stored.getInt(key, -1), value) << key;
    }
}

}  // namespace
