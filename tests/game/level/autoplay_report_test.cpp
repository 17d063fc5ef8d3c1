// The autoplay balance report: one row per level, as CSV or JSON by the file's name, and a level
// the run ended in the middle of kept as unfinished.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/level/autoplay_report.h"
#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace {

// Two hand-filled rows go through text(), which picks the format from the ending of path, so one
// report object serves both forms. The second row differs only in its character and result, to
// show quoting and an unfinished level. The other test covers writing to disk through finish().
TEST(AutoplayReport, WritesOneRowPerLevelAsCsvOrJson) {
    rstest::TestEngine te;
    auto* report = te->createEntity("Autoplay").addComponent<game::AutoplayReport>();
    game::AutoplayReport::Level won;
    won.number = 2;
    won.layout = "Tower2";
    won.character = "Player_rookie";
    won.result = "won";
    // Chosen to show the rounding to one decimal: 99.24 becomes 99.2 in the CSV and in the JSON
    // alike.
    won.seconds = 99.24;
    won.shots = 97;
    won.hits = 24;
    won.livesLost = 1;
    won.kills = 8;
    won.coins = 80;
    game::AutoplayReport::Level odd = won;
    // Quotes and a comma together: CSV must wrap the field and double its quotes, while JSON must
    // give the name back unchanged.
    odd.character = "a \"quoted\", odd name";
    odd.result = "unfinished";
    report->levels = {won, odd};

    report->path = "report.csv";
    EXPECT_EQ(report->text(),
              "level,layout,character,result,seconds,shots,hits,lives_lost,kills,coins\n"
              "2,Tower2,Player_rookie,won,99.2,97,24,1,8,80\n"
              "2,Tower2,\"a \"\"quoted\"\", odd name\",unfinished,99.2,97,24,1,8,80\n");

    report->path = "report.json";
    const nlohmann::json rows = nlohmann::json::parse(report->text());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["layout"], "Tower2");
    EXPECT_EQ(rows[0]["result"], "won");
    EXPECT_EQ(rows[0]["livesLost"], 1);
    EXPECT_DOUBLE_EQ(rows[0]["seconds"].get<double>(), 99.2);
    EXPECT_EQ(rows[1]["character"], odd.character);
}

TEST(AutoplayReport, AnUnwritableFileIsOneErrorLine) {
    rstest::TestEngine te;
    auto* report = te->createEntity("Autoplay").addComponent<game::AutoplayReport>();
    // The parent folders do not exist and are not created, so finish() returns false.
    report->path = rstest::tempDir("report") + "/no/such/folder/report.csv";
    EXPECT_FALSE(report->finish());
}

}  // namespace
