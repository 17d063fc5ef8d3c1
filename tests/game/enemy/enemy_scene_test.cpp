// Soldiers on a floor, seeded and headless, with the shipped templates: they patrol and wait,
// see a player across the floor and turn to aim, do not see one behind a wall, and walk the same
// paths for the same seed.
#include <gtest/gtest.h>

#include "enemy_fixture.h"
#include "game/kitweapons/kv_weapon.h"

namespace {

using enemytest::Json;
using enemytest::Scene;
using game::KvEnemyAI;

TEST(EnemyScene, ASoldierSeesThePlayerAcrossTheFloorAndTurnsToAim) {
    Scene s;
    // Facing +x; the player stands 10 units off, 60 degrees to its left (inside the cone).
    s.load(Json::array({enemytest::floorEntity(Json::array({enemytest::soldier("guard", {-4, 0, 0}, 90)})),
                        enemytest::player({1, 0, 8.66f})}));
    KvEnemyAI& ai = s.ai();
    s.te.seconds(2.0);
    EXPECT_TRUE(ai.actualState == KvEnemyAI::AimingPlayer || ai.actualState == KvEnemyAI::Attacking)
        << ai.actualState;
    EXPECT_EQ(ai.playerTransform.get(), &s.entity("Player"));
    const rs::Vec3 to = glm::normalize(rs::Vec3(5, 0, 8.66f));
    EXPECT_GT(glm::dot(s.entity("Floor/Soldier").transform().forward(), to), 0.99f) << "turned to the player";
    EXPECT_TRUE(ai.enemyAnimator->getBool("Aiming"));
}

}  // namespace
