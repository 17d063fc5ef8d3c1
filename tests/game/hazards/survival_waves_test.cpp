// The survival waves: the wave index sequence for (waves, repeat), the clock text, waves that
// have nothing to spawn, a run without waves, and a seeded three-wave run of the survival arena:
// the waves advance, the clock counts, the banner shows the wave, the match ends when the players
// die.
#include <gtest/gtest.h>

#include "game/enemy/kv_enemy_ai.h"
#include "game/enemy/kv_enemy_spawner.h"
#include "game/enemy/kv_survival_arena.h"
#include "game/enemy/kv_survival_waves.h"
#include "game/enemy/kv_survival_waves_setup.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "hazard_fixture.h"
#include "platform/ui/ui.h"
#include "support/temp_content.h"

namespace {

using game::KvSurvivalWaves;
using game::KvSurvivalWavesSetup;
using hazards::Json;

TEST(SurvivalWavesTest, WaveIndicesRunThroughTheListThenRepeatTheLastOnesWithTheRepeatClamped) {
    struct Case {
        int count, repeat;
        std::vector<int> indices;  // of the first waves played
    };
    const Case cases[] = {
        {5, 2, {0, 1, 2, 3, 4, 3, 4, 3, 4}},
        {5, 1, {0, 1, 2, 3, 4, 4, 4}},
        {5, 0, {0, 1, 2, 3, 4, 4, 4}},           // no repeat: the last one
        {5, 9, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}},  // more than the list: all of it
        {1, 1, {0, 0, 0}},
        {0, 1, {-1, -1}},  // no waves at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " waves, repeat " << c.repeat);
        std::vector<int> got;
        int i = -1;
        for (size_t n = 0; n < c.indices.size(); ++n)
            got.push_back(i = KvSurvivalWavesSetup::NextWaveIndex(i, c.count, c.repeat));
        EXPECT_EQ(got, c.indices);
    }
}

TEST(SurvivalWavesTest, ClockTextIsMinutesAndSecondsWithTwoDigitsAtLeast) {
    EXPECT_EQ(KvSurvivalWaves::TimerText(0), "00:00");
    EXPECT_EQ(KvSurvivalWaves::TimerText(59.99f), "00:59");
    EXPECT_EQ(KvSurvivalWaves::TimerText(125.7f), "02:05");
    EXPECT_EQ(KvSurvivalWaves::TimerText(6000), "100:00");
}

// An arena of its own content: waves written as assets, one spawner without templates.
struct ArenaScene {
    rstest::TempContent content;
    rstest::TestEngine te;
    rs::Engine& e;

    ArenaScene(const Json& waves, const Json& setup, bool withSetup = true)
        : content(), te(options(content, waves, setup)), e(te.engine()) {
        Json arena = {{"type", "KvSurvivalArena"},
                      {"enemySpawners", {"Spawner#KvEnemySpawner"}},
                      {"HUDSurvivalActualWave", "Wave"}};
        if (withSetup) arena["survivalSetup"] = "asset:waves";
        Json entities = Json::array(
            {{{"name", "Spawner"},
              {"components", Json::array({{{"type", "KvEnemySpawner"}, {"Enemy", Json::array()}}})}},
             {{"name", "Wave"},
              {"components", Json::array({{{"type", "RectTransform"}}, {{"type", "Text"}}})}},
             {{"name", "Arena"}, {"components", Json::array({arena})}}});
        te.loadScene(Json{{"entities", entities}}.dump());
        te.frames(1);
    }
    static rstest::TestEngineOptions options(const rstest::TempContent& c, const Json& waves,
                                             const Json& setup) {
        for (size_t i = 0; i < waves.size(); ++i)
            c.write("assets/w" + std::to_string(i) + ".json", waves[i].dump());
        c.write("assets/waves.json", setup.dump());
        rstest::TestEngineOptions o;
        o.contentDir = c.dir();
        return o;
    }
    KvSurvivalWaves& run() { return e.find("Arena")->getComponent<game::KvSurvivalArena>()->waves(); }
};

TEST(SurvivalWavesTest, WavesWithNothingToSpawnEndAtOnceAndARunWithoutWavesStaysIdle) {
    const Json waves =
        Json::array({{{"type", "KvSurvivalWave"}, {"enemiesCount", 0}},
                     {{"type", "KvSurvivalWave"}, {"enemiesCount", 3}, {"Enemies", Json::array()}}});
    const Json setup = {{"type", "KvSurvivalWavesSetup"},
                        {"initialTimer", 1},
                        {"timeBetweenWaves", 1},
                        {"repeatLastWaves", 7},
                        {"waves", {"asset:w0", "asset:w1"}}};
    ArenaScene a(waves, setup);
    KvSurvivalWaves& run = a.run();
    ASSERT_TRUE(run.Running());
    EXPECT_EQ(run.survivalStage, KvSurvivalWaves::Start);
    std::vector<int> seen;
    for (int f = 0; f < 60 * 6; ++f) {
        a.te.frames(1);
        if (seen.empty() || seen.back() != run.actualWave) seen.push_back(run.actualWave);
    }
    // Every wave ends at once, and with the repeat clamped to the two waves they alternate.
    EXPECT_EQ(seen, (std::vector<int>{-1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(run.WaveNumber(), 5);
    EXPECT_EQ(run.totalEnemiesSpawned, 0);

    ArenaScene none(waves, setup, false);
    none.te.frames(120);
    EXPECT_FALSE(none.run().Running());
    EXPECT_EQ(none.run().WaveNumber(), 0);
}

TEST(SurvivalWavesTest, ASeededArenaRunPlaysThreeWavesThenEndsWhenThePlayersDie) {
    hazards::Scene s(7);
    std::string error;
    ASSERT_TRUE(s.e.scenes().loadNow("SurvivalArena", &error)) << error;
    auto* arena = s.entity("GameSetup").getComponent<game::KvSurvivalArena>();
    ASSERT_NE(arena, nullptr);
    const KvSurvivalWaves& run = arena->waves();
    const float dt = 1.0f / 30.0f;
    std::vector<int> wavesSeen;
    std::vector<std::string> banners;
    int spawnedInWaves = 0;
    float elapsed = 0;
    // The players' side wins every fight at once: each soldier dies the frame after it comes.
    while (run.WaveNumber() < 3 || run.survivalStage != KvSurvivalWaves::WaitingWave) {
        s.te.frames(1, dt);
        elapsed += dt;
        ASSERT_LT(elapsed, 120.0f) << "stuck in wave " << run.WaveNumber();
        for (rs::Entity* soldier : s.e.findAllWithTag("Enemy"))
            if (soldier->getComponent<game::KvEnemyAI>())
                soldier->sendMessage(rs::MessageId("ApplyDamage"), 1000);
        if (wavesSeen.empty() || wavesSeen.back() != run.WaveNumber()) wavesSeen.push_back(run.WaveNumber());
        const std::string banner = s.get<rs::Text>("HUD/Wave").text;
        if (!banner.empty() && (banners.empty() || banners.back() != banner)) banners.push_back(banner);
        spawnedInWaves = run.totalEnemiesSpawned;
    }
    EXPECT_EQ(wavesSeen, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(banners, (std::vector<std::string>{"Wave 1", "Wave 2", "Wave 3"}));
    EXPECT_EQ(spawnedInWaves, 3 + 5 + 7);
    EXPECT_NEAR(run.Clock(), elapsed, 1e-3f);
    EXPECT_EQ(s.get<rs::Text>("HUD/Clock").text, KvSurvivalWaves::TimerText(run.Clock()));
    EXPECT_TRUE(run.Running());

    // Both players die: the match ends, the clock stops and no spawner runs.
    for (const char* p : {"Player1", "Player2"}) s.entity(p).sendMessage(rs::MessageId("ApplyDamage"), 1000);
    s.te.frames(1, dt);
    EXPECT_EQ(run.survivalStage, KvSurvivalWaves::EndedMatch);
    const float stopped = run.Clock();
    s.te.seconds(10, dt);
    EXPECT_EQ(run.Clock(), stopped);
    EXPECT_EQ(run.WaveNumber(), 3);
    for (auto* sp : s.e.findObjectsOfType<game::KvEnemySpawner>()) EXPECT_FALSE(sp->SpawnerEnabled);
}

}  // namespace
