// A practice figure standing in for a soldier pays the kill reward once, when it falls.
#include <gtest/gtest.h>

#include "game/common/settings_keys.h"
#include "game/level/target_enemy.h"
#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace {

TEST(PracticeKillReward, AFallingFigurePaysOnceAndLeavingPaysNothing) {
    rstest::TestEngine te;
    te.loadScene(R"({"entities": [
        {"name": "Manager", "components": [{"type": "GameManager"}]},
        {"template": "fp/practice_target", "name": "A"},
        {"template": "fp/practice_target", "name": "B", "position": [3, 0, 0]}]})");
    te.frames(2);
    te->find("A")->getComponent<game::TargetEnemy>()->isHit = true;
    te.frames(3);
    EXPECT_EQ(te->settings().getInt(game::keys::Coins), 10);
    te->find("A")->getComponent<game::TargetEnemy>()->isHit = true;  // hit again while falling
    te.seconds(3);
    EXPECT_EQ(te->settings().getInt(game::keys::Coins), 10);
    EXPECT_EQ(te->find("A"), nullptr) << "the figure is gone";
    te.loadScene(R"({"entities": []})", "Other");  // B never fell: leaving pays nothing
    EXPECT_EQ(te->settings().getInt(game::keys::Coins), 10);
}

}  // namespace
