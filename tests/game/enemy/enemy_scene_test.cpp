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

TEST(EnemyScene, ASoldierBehindAWallDoesNotSeeThePlayer) {
    Scene s;
    // The same soldier and player, with a wall on the floor between them.
    Json wall = enemytest::box("Wall", {-1.5f, 1.2f, 4.33f}, {0.3f, 2.4f, 4}, "Level");
    wall["rotation"] = {0, -30, 0};
    s.load(
        Json::array({enemytest::floorEntity(Json::array({wall, enemytest::soldier("guard", {-4, 0, 0}, 90)})),
                     enemytest::player({1, 0, 8.66f})}));
    KvEnemyAI& ai = s.ai();
    s.te.seconds(3.0);
    EXPECT_EQ(ai.actualState, KvEnemyAI::Patrol);
    EXPECT_FALSE(ai.playerIsVisible);
    EXPECT_FALSE(ai.enemyAnimator->getBool("Aiming"));
    EXPECT_GT(s.entity("Floor/Soldier").transform().forward().x, 0.99f) << "still facing its way";
}

// A patroller covers the same ground at every frame rate the game runs at.
TEST(EnemyScene, APatrollerWalksAtTheSamePaceFrom20To144FramesASecond) {
    std::vector<float> walked;
    for (float fps : {20.0f, 60.0f, 144.0f}) {
        Scene s;
        Json route = {
            {"name", "Route"},
            {"components", Json::array({{{"type", "KvWaypointsRoute"},
                                         {"waypoints", Json::array({"Floor/Route/A", "Floor/Route/B"})},
                                         {"timeToWait", 30}}})},
            {"children", Json::array({enemytest::waypoint("A", {-4.5f, 0, -4}),
                                      enemytest::waypoint("B", {4.5f, 0, -4})})}};
        s.load(Json::array({enemytest::floorEntity(
            Json::array({route, enemytest::soldier("rifleman", {-4.5f, 0, -4}, 90,
                                                   {{"waypointRoute", "Floor/Route#KvWaypointsRoute"},
                                                    {"randomWaypointAccuracy", 0}})}))}));
        rs::Transform& body = s.entity("Floor/Soldier").transform();
        const float x0 = body.position().x;
        s.te.seconds(4.0, 1.0f / fps);
        walked.push_back(body.position().x - x0);
    }
    EXPECT_GT(walked[1], 3.0f) << "walking its route";
    for (float w : walked) EXPECT_NEAR(w, walked[1], 0.35f);
}

}  // namespace
