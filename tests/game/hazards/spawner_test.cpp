// Enemy spawners: the own timer's cycles and limits, soldiers placed where they stand on the
// surface, random start points and circles, and the counting of own and survival soldiers and
// their deaths.
#include <gtest/gtest.h>

#include "game/enemy/kv_enemy_ai.h"
#include "game/enemy/kv_enemy_spawner.h"
#include "game/enemy/kv_waypoints_route.h"
#include "hazard_fixture.h"
#include "platform/navigation/navigation.h"

namespace {

using game::KvEnemyAI;
using game::KvEnemySpawner;
using hazards::Json;

// The arena's middle, well away from the origin, so a soldier made at the origin would stand off
// the surface.
constexpr rs::Vec3 kCentre{30, 0, 30};

// The slab is 0.3 thick and centred at -0.15, so its top lies at height 0. It spans 18 to 42 in x
// and z, which leaves room for the spawn areas and routes used below.
Json floorWith(Json children) {
    Json kids =
        Json::array({{{"name", "Slab"},
                      {"layer", "Level"},
                      {"position", hazards::vec(kCentre + rs::Vec3(0, -0.15f, 0))},
                      {"components", Json::array({{{"type", "BoxCollider"}, {"size", {24, 0.3, 24}}}})}}});
    for (auto& c : children) kids.push_back(c);
    return {{"name", "Floor"},
            {"components", Json::array({{{"type", "NavMeshSurface"}, {"cellHeight", 0.1}}})},
            {"children", kids}};
}

// A test's own fields come last, so an empty "Enemy" list replaces the default rifleman.
Json spawner(Json fields) {
    Json kv = {{"type", "KvEnemySpawner"}, {"Enemy", {"template:enemy/rifleman"}}};
    for (auto& [k, v] : fields.items()) kv[k] = v;
    return {{"name", "Spawner"}, {"position", hazards::vec(kCentre)}, {"components", Json::array({kv})}};
}

// Points stand 4 apart along x, 5 off the centre in z: four of them lie at x 24, 28, 32 and 36.
// Zero points still make a route, with an empty waypoint list.
Json route(int points) {
    Json kids = Json::array(), refs = Json::array();
    for (int i = 0; i < points; ++i) {
        const std::string n = "P" + std::to_string(i);
        kids.push_back(
            {{"name", n},
             {"position", hazards::vec(kCentre + rs::Vec3(-6.0f + 4.0f * static_cast<float>(i), 0, 5))}});
        refs.push_back("Route/" + n);
    }
    return {{"name", "Route"},
            {"components", Json::array({{{"type", "KvWaypointsRoute"}, {"waypoints", refs}}})},
            {"children", kids}};
}

// Scene::load is not used here because it runs a frame at once. The surface has to be baked and
// the spawner moved under Setup before the first frame, so that soldiers find a surface and
// Setup's recorder hears the completion. Without `routePoints` there is no route at all, while 0
// makes an empty one.
struct SpawnScene : hazards::Scene {
    explicit SpawnScene(const Json& fields, int routePoints = -1) {
        Json entities = Json::array(
            {floorWith(Json::array()),
             spawner(fields),
             {{"name", "Setup"}, {"components", Json::array({{{"type", "HazardTestRecorder"}}})}}});
        if (routePoints >= 0) entities.push_back(route(routePoints));
        te.loadScene(Json{{"entities", entities}}.dump());
        for (auto* s : e.findObjectsOfType<rs::NavMeshSurface>()) EXPECT_TRUE(s->bake());
        entity("Spawner").transform().setParent(&entity("Setup").transform(), true);
        frames(1);
    }
    // The constructor has moved the spawner, so its path starts at Setup.
    KvEnemySpawner& sp() { return get<KvEnemySpawner>("Setup/Spawner"); }
    // Soldiers are gathered from the spawner's EnemyParent, in the order they were made, which the
    // survival test relies on.
    std::vector<KvEnemyAI*> soldiers() { return sp().EnemyParent->getComponentsInChildren<KvEnemyAI>(); }
    void kill(KvEnemyAI& ai) { ai.entity().sendMessage(rs::MessageId("ApplyDamage"), 1000); }
};

// The wave limit is tested before a cycle, not for each soldier: two alive is below three, so a
// full pair is added and four are alive. The waits end 0.05 seconds past a cycle so that rounding
// in the frame times cannot hide it.
TEST(SpawnerTest, CyclesCreateSoldiersWhileFewerThanWaveCountAreAliveUpToMaxCount) {
    SpawnScene s(Json{
        {"MaxCount", 6}, {"waveCount", 3}, {"SpawnPerCycle", 2}, {"SpawnRate", 1}, {"SpawnerRadius", 2}});
    // The parent's name joins the spawner's name and the template's name.
    EXPECT_EQ(s.sp().EnemyParent->name(), "Spawner-Rifleman_ROOT");
    s.seconds(1.05);
    EXPECT_EQ(s.sp().TotalSpawned, 2);
    s.seconds(1.0);
    EXPECT_EQ(s.sp().TotalSpawned, 4);  // two alive, fewer than three: two more
    s.seconds(2.0);
    EXPECT_EQ(s.sp().TotalSpawned, 4);  // four alive: nothing
    EXPECT_EQ(s.sp().actualWaveCount, 4);
    for (KvEnemyAI* ai : s.soldiers()) {
        // Made where they stand: each one's agent is on the surface, inside the spawner's square.
        const rs::Vec3 p = ai->transform().position();
        EXPECT_LE(std::abs(p.x - kCentre.x), 2.01f);
        EXPECT_LE(std::abs(p.z - kCentre.z), 2.01f);
        ASSERT_NE(ai->getComponent<rs::NavMeshAgent>(), nullptr);
        EXPECT_TRUE(ai->getComponent<rs::NavMeshAgent>()->isOnNavMesh());
    }
    EXPECT_EQ(s.soldiers().front()->entity().name(), "Rifleman_0");
}

// SpawnRate is the number of seconds between cycles, and each cycle takes 0.5 off it. The first
// comes at 0.5 + 2 = 2.5, the next after 1.5 at 4.0, then after 1 at 5.0 and after 0.5 at 5.5.
TEST(SpawnerTest, TheCycleShrinksByItsAccelerationAndRunsEveryFrameOnceItReachesZero) {
    // No templates: the timer still cycles, and each cycle shortens the next.
    SpawnScene s(Json{{"Enemy", Json::array()},
                      {"MaxCount", 1},
                      {"SpawnRate", 2},
                      {"SpawnRateAcceleration", 0.5},
                      {"SpawnStartDelay", 0.5}});
    std::vector<double> cycles;
    float rate = s.sp().SpawnRate;
    double t = 0;
    for (int f = 0; f < 60 * 6; ++f) {
        s.frames(1);
        t += 1.0 / 60;
        // With no soldiers to count, a change of the rate is the only sign of a cycle. The rate
        // therefore has to go on falling below zero, or the fifth and sixth cycles would not be
        // seen.
        if (s.sp().SpawnRate != rate) {
            rate = s.sp().SpawnRate;
            cycles.push_back(t);
        }
        if (cycles.size() == 6) break;
    }
    // After the delay: 2, 1.5, 1 and 0.5 s, then one cycle a frame.
    const std::vector<double> want = {2.5, 4.0, 5.0, 5.5};
    ASSERT_GE(cycles.size(), 6u);
    // The tolerance is two and a half frames, as the timer can only fire on a frame and the small
    // delays add up.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(cycles[i], want[i], 2.5 / 60) << i;
    EXPECT_NEAR(cycles[5] - cycles[4], 1.0 / 60, 1e-6);
}

// Own soldiers fill MaxCount in the first cycle, and the two asked for by hand come on top without
// raising TotalSpawned. Completion depends on the deaths of the own soldiers alone.
TEST(SpawnerTest, SurvivalSoldiersAreCountedApartAndCompletionComesOnceAtMaxCount) {
    SpawnScene s(Json{{"MaxCount", 2}, {"waveCount", 5}, {"SpawnPerCycle", 2}, {"SpawnRate", 0.5}});
    s.seconds(0.6);
    ASSERT_EQ(s.sp().TotalSpawned, 2);
    rs::Entity* proto = s.sp().Enemy.front().get();
    ASSERT_NE(s.sp().SurvivalSpawnEnemy(proto), nullptr);
    ASSERT_NE(s.sp().SurvivalSpawnEnemy(proto), nullptr);
    s.frames(2);
    EXPECT_EQ(s.sp().TotalSpawned, 2);
    EXPECT_EQ(s.sp().survivalSpawned, 2);
    hazards::Recorder& setup = s.recorder("Setup");
    // Kill the survival soldiers first, then the own ones.
    std::vector<KvEnemyAI*> all = s.soldiers();
    // The list holds the two own soldiers first and the two survival ones after them. No frame
    // runs between the kills, so the counters have to change within each message.
    ASSERT_EQ(all.size(), 4u);
    s.kill(*all[2]);
    s.kill(*all[3]);
    EXPECT_EQ(s.sp().survivalDead, 2);
    EXPECT_EQ(s.sp().TotalSpawnedDead, 0);
    EXPECT_EQ(s.sp().actualWaveCount, 2);
    // Two soldiers are dead, as many as MaxCount, but they are survival soldiers and must not
    // complete the spawner.
    EXPECT_EQ(setup.count("SpawnerCompleted"), 0);
    s.kill(*all[0]);
    s.kill(*all[1]);
    EXPECT_EQ(s.sp().TotalSpawnedDead, 2);
    EXPECT_EQ(s.sp().actualWaveCount, 0);
    EXPECT_EQ(setup.count("SpawnerCompleted"), 1);
    EXPECT_FALSE(s.sp().SpawnerEnabled);
}

TEST(SpawnerTest, PlacementOnRoutesAndCirclesAndEmptyDataCountAsUnset) {
    {
        // All twelve come in one cycle, and MaxCount then stops the timer from adding more. Twelve
        // draws make the check strong: if the last of the four points could be drawn, all would
        // miss it only about 3 times in 100.
        SpawnScene s(Json{{"MaxCount", 12},
                          {"waveCount", 12},
                          {"SpawnPerCycle", 12},
                          {"SpawnRate", 0.1},
                          {"EnemyPatrolRoute", "Route#KvWaypointsRoute"},
                          {"startInRandomWaypoint", true}},
                     4);
        s.seconds(0.15);
        ASSERT_EQ(s.soldiers().size(), 12u);
        const rs::Vec3 last = s.entity("Route/P3").transform().position();
        for (KvEnemyAI* ai : s.soldiers()) {
            // The nearest permitted point, P2, is 4 from P3, so a distance of 1 tells them apart
            // even if a soldier has begun to walk.
            EXPECT_GT(glm::length(ai->transform().position() - last), 1.0f);  // never the last point
            EXPECT_EQ(ai->waypoints.size(), 4u);
        }
    }
    {
        SpawnScene s(Json{{"MaxCount", 6},
                          {"waveCount", 6},
                          {"SpawnPerCycle", 6},
                          {"SpawnRate", 0.1},
                          {"spawnInCircle", true},
                          {"SpawnerRadius", 4}});
        s.seconds(0.15);
        ASSERT_EQ(s.soldiers().size(), 6u);
        for (KvEnemyAI* ai : s.soldiers()) {
            // Height is dropped so that only the distance on the ground counts. Soldiers stand on
            // the rim of the circle, not spread inside it.
            rs::Vec3 d = kCentre - ai->transform().position();
            d.y = 0;
            EXPECT_NEAR(glm::length(d), 4, 0.2f);
        }
    }
    {
        // No templates; a route without points with random start points: nothing breaks, and the
        // route is not handed out.
        SpawnScene none(Json{{"Enemy", Json::array()}, {"MaxCount", 3}, {"SpawnRate", 0.1}});
        // Several cycles pass in this time, and none may count a soldier it could not make.
        none.seconds(0.5);
        EXPECT_EQ(none.sp().TotalSpawned, 0);
        EXPECT_EQ(none.sp().EnemyParent->name(), "Spawner-_ROOT");
        // There is no point to draw from, yet the soldier still has to appear.
        SpawnScene empty(Json{{"MaxCount", 1},
                              {"SpawnRate", 0.1},
                              {"EnemyPatrolRoute", "Route#KvWaypointsRoute"},
                              {"startInRandomWaypoint", true}},
                         0);
        empty.seconds(0.15);
        ASSERT_EQ(empty.soldiers().size(), 1u);
        EXPECT_FALSE(empty.soldiers().front()->waypointRoute);
    }
}

}  // namespace
