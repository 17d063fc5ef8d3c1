// The frame step: waypoint sequences, patrolling and waiting, what a patroller does without a
// route or with no wait, paused time, the attack angle and cadence, and determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "enemy_fixture.h"
#include "game/kitweapons/kv_weapon.h"

namespace {

using enemytest::Json;
using enemytest::Scene;
using game::KvEnemyAI;

// Makes a route entity whose children P0, P1 and so on are its waypoints, listed by full path in a
// KvWaypointsRoute. Those paths begin with Floor, so the entity belongs directly under the floor.
// wait becomes timeToWait, the middle of the range from which SetTimeToWait draws each pause.
Json route(const std::string& name, float wait, const std::vector<rs::Vec3>& points) {
    Json wps = Json::array(), refs = Json::array();
    for (size_t i = 0; i < points.size(); ++i) {
        const std::string p = "P" + std::to_string(i);
        wps.push_back(enemytest::waypoint(p, points[i]));
        refs.push_back("Floor/" + name + "/" + p);
    }
    return {{"name", name},
            {"components",
             Json::array({{{"type", "KvWaypointsRoute"}, {"waypoints", refs}, {"timeToWait", wait}}})},
            {"children", wps}};
}

// One row of the waypoint table. The length of visits also sets how often ChangeWaytpoint is
// called, and the starting index 0 is not part of it.
struct SequenceCase {
    const char* name;
    int points;
    // Turns round at both ends without visiting an end twice in a row.
    bool pingPong;
    // Stops at the last point: the index stays there and pathEnded is set.
    bool towerDefense;
    std::vector<int> visits;  // actualWaypoint after each ChangeWaytpoint, from 0
};

// One soldier serves all the rows. Its waypoint fields are overwritten for each row and
// ChangeWaytpoint is called by hand, so no frame is stepped between the calls.
TEST(EnemyWaypoints, ChangeWaytpointWalksLoopsBackAndForthPathsAndSinglePoints) {
    // Back and forth over three points goes 0 to 1 to 2, turns, goes 1, 0, turns again and goes 1,
    // 2. With a single point both ends are the same, so the index has to stay 0 whichever way the
    // walk is facing.
    const SequenceCase cases[] = {
        {"loop of three", 3, false, false, {1, 2, 0, 1, 2, 0}},
        {"back and forth over three", 3, true, false, {1, 2, 1, 0, 1, 2}},
        {"back and forth over two", 2, true, false, {1, 0, 1, 0}},
        {"tower-defence path", 3, false, true, {1, 2, 2, 2}},
        {"one point, loop", 1, false, false, {0, 0, 0}},
        {"one point, back and forth", 1, true, false, {0, 0, 0}},  // never index -1
        {"no points", 0, false, false, {0, 0}},
    };
    Scene s;
    s.load(Json::array({enemytest::floorEntity(Json::array({enemytest::soldier("guard", {0, 0, 0})}))}));
    KvEnemyAI& ai = s.ai();
    ai.stopPlaying = true;
    std::vector<rs::Entity*> points;
    // Places W0 to W3 in a line at x = -3, -1, 1 and 3. They lie 2 units apart, so the goal can be
    // told from its neighbours as long as the random offset is small.
    for (int i = 0; i < 4; ++i) {
        rs::Entity& p = s.e.createEntity("W" + std::to_string(i));
        p.transform().setPosition({-3.0f + 2.0f * static_cast<float>(i), 0, 2});
        points.push_back(&p);
    }
    for (const SequenceCase& c : cases) {
        // Takes the first points of the shared list; a count of 0 gives an empty range and so an
        // empty route.
        ai.waypoints.assign(points.begin(), points.begin() + c.points);
        ai.waypointPingPong = c.pingPong;
        ai.towerDefenseAI = c.towerDefense;
        // The rows share one soldier, so index, direction and end flag must be reset; otherwise
        // the pathEnded set by the tower-defence row would carry over into the rows after it.
        ai.actualWaypoint = 0;
        ai.inverseDirection = ai.pathEnded = false;
        std::vector<int> visits;
        for (size_t i = 0; i < c.visits.size(); ++i) {
            // Starts each call from the middle of a wait, so the checks below show that the change
            // of waypoint itself ends the wait and clears the timer.
            ai.waiting = true;
            ai.waitTimer = 9;
            ai.ChangeWaytpoint();
            visits.push_back(ai.actualWaypoint);
            EXPECT_FALSE(ai.waiting);
            // With no points there is no goal to compare with; only the end of the wait and the
            // index are checked.
            if (c.points > 0) {
                EXPECT_EQ(ai.waitTimer, 0);
                // The agent heads for the point, within the random offset.
                const rs::Vec3 p = points[static_cast<size_t>(ai.actualWaypoint)]->transform().position();
                // The offset is bounded on each axis and not as a distance, so x and z are
                // compared apart. The small extra term allows for float rounding.
                EXPECT_LE(std::fabs(ai.finalGoal.x - p.x), ai.randomWaypointAccuracy + 1e-4f);
                EXPECT_LE(std::fabs(ai.finalGoal.z - p.z), ai.randomWaypointAccuracy + 1e-4f);
            }
        }
        EXPECT_EQ(visits, c.visits) << c.name;
        // Only the tower-defence row may end its path; the loops and the back-and-forth walks go
        // on without end.
        EXPECT_EQ(ai.pathEnded, c.towerDefense) << c.name;
    }
}

TEST(EnemyWaypoints, TheRouteStartsAfterTheClosestPointAndEachWaitIsDrawnAroundTheMean) {
    Scene s;
    // From (3.5, 3) the point P2 at (4, 4) is about 1.1 away and the others 7 or more, so the walk
    // has to begin at index 3.
    s.load(Json::array({enemytest::floorEntity(
        Json::array({route("Route", 2, {{-4, 0, -4}, {4, 0, -4}, {4, 0, 4}, {-4, 0, 4}}),
                     enemytest::soldier("rifleman", {3.5f, 0, 3}, 0,
                                        {{"waypointRoute", "Floor/Route#KvWaypointsRoute"}})}))}));
    KvEnemyAI& ai = s.ai();
    EXPECT_EQ(ai.actualWaypoint, 3) << "closest is point 2; the walk begins at the one after it";
    ai.stopPlaying = true;
    // With a timeToWait of 2 each draw must fall within 1.5 either side of it. One draw proves
    // little about a random range, hence 200.
    for (int i = 0; i < 200; ++i) {
        ai.SetTimeToWait();
        EXPECT_GE(ai.actualTimeToWait, 0.5f);
        EXPECT_LE(ai.actualTimeToWait, 3.5f);
    }
}

// A patroller walks its route, stops at each point, waits there and moves on.
TEST(EnemyPatrol, APatrollerWalksItsRouteAndWaitsAtEachPoint) {
    Scene s;
    s.load(Json::array({enemytest::floorEntity(
        Json::array({route("Route", 1.5f, {{-3.5f, 0, -3.5f}, {3.5f, 0, -3.5f}, {3.5f, 0, 3.5f}}),
                     enemytest::soldier("rifleman", {-3.5f, 0, -2}, 90,
                                        {{"waypointRoute", "Floor/Route#KvWaypointsRoute"}})}))}));
    KvEnemyAI& ai = s.ai();
    rs::Transform& body = s.entity("Floor/Soldier").transform();
    // Begins with the starting index and gains an entry only when the index changes, so neighbours
    // in the list always differ.
    std::vector<int> order{ai.actualWaypoint};
    int waitingFrames = 0, stillWhileWaiting = 0;
    rs::Vec3 last = body.position();
    // 40 seconds at 60 frames a second, stepped one by one so that short waits and single-frame
    // state changes are seen.
    for (int f = 0; f < 60 * 40; ++f) {
        s.te.frames(1);
        if (ai.actualWaypoint != order.back()) order.push_back(ai.actualWaypoint);
        // During a wait actualWaypoint still names the point reached; it moves on only when the
        // wait ends. That is why the distance is measured to this index and not to the one before.
        if (ai.waiting) {
            ++waitingFrames;
            // At the point (within the random offset and the arrival distance), and standing.
            const rs::Vec3 p = ai.waypoints[static_cast<size_t>(ai.actualWaypoint)]->transform().position();
            EXPECT_LT(glm::length(rs::Vec3(body.position().x - p.x, 0, body.position().z - p.z)), 2.0f);
            stillWhileWaiting += glm::length(body.position() - last) < 0.02f;
        }
        // Updated at the end of each frame, waiting or not, so the stillness test above compares
        // two consecutive frames.
        last = body.position();
        EXPECT_EQ(ai.actualState, KvEnemyAI::Patrol);
        EXPECT_NEAR(body.position().y, 0, 0.02f) << "on the floor";
    }
    // Five entries are the start and four moves, one more than a full round of three. The
    // assertion also keeps the loop below from passing on a list too short to show the order.
    ASSERT_GE(order.size(), 5u) << "went round the route";
    for (size_t i = 1; i < order.size(); ++i) EXPECT_EQ(order[i], (order[i - 1] + 1) % 3);
    EXPECT_GT(waitingFrames, 60) << "waited at its points";
    // More than half is enough, which leaves room for frames in which the soldier is still coming
    // to rest at its point.
    EXPECT_GT(stillWhileWaiting, waitingFrames / 2) << "standing while it waits";
}

// Mended: a wait of 0 used to freeze a patroller at its first point.
TEST(EnemyPatrol, WithNoWaitAPatrollerKeepsWalking) {
    Scene s;
    // The soldier starts 1.5 units from P0, so its first goal is P1. The two points are walked
    // back and forth with a timeToWait of 0.
    s.load(Json::array({enemytest::floorEntity(
        Json::array({route("Route", 0, {{-3.5f, 0, -3.5f}, {3.5f, 0, -3.5f}}),
                     enemytest::soldier("rifleman", {-3.5f, 0, -2}, 90,
                                        {{"waypointRoute", "Floor/Route#KvWaypointsRoute"},
                                         {"waypointPingPong", true}})}))}));
    KvEnemyAI& ai = s.ai();
    int changes = 0, last = ai.actualWaypoint;
    for (int f = 0; f < 60 * 30; ++f) {
        s.te.frames(1);
        // Counts changes of the goal. The first comes on reaching P1, the second back at P0 and
        // the third at P1 again, so three of them show it kept going past both ends.
        changes += ai.actualWaypoint != last;
        last = ai.actualWaypoint;
    }
    EXPECT_GE(changes, 3);
}

// Mended: dropped back to Patrol with no route after a chase, the soldier stands instead of
// marching on where the chase pointed it.
TEST(EnemyPatrol, WithoutARouteAnEnemyBackOnPatrolStandsStill) {
    Scene s;
    // The player is about 11.3 units away on the diagonal the soldier faces, well beyond the
    // aimingDistance of 4, so the soldier has to run towards it before it can aim.
    s.load(Json::array({enemytest::floorEntity(Json::array(
                            {enemytest::soldier("rifleman", {-4, 0, -4}, 45, {{"aimingDistance", 4}})})),
                        enemytest::player({4, 0, 4})}));
    KvEnemyAI& ai = s.ai();
    s.te.seconds(1.5);
    // Both conditions are needed for the rest to mean something: the soldier must be chasing, and
    // moving, when its target disappears.
    ASSERT_EQ(ai.actualState, KvEnemyAI::ChasingPlayer);
    ASSERT_GT(ai.enemyAnimator->getFloat("Speed"), 0.5f);
    s.e.destroy(s.entity("Player"));
    s.te.seconds(1.5);
    EXPECT_EQ(ai.actualState, KvEnemyAI::Patrol);
    rs::Transform& body = s.entity("Floor/Soldier").transform();
    // Taken after the return to Patrol, so the run-out of the chase is not counted as movement.
    const rs::Vec3 at = body.position();
    s.te.seconds(2);
    EXPECT_LT(glm::length(body.position() - at), 0.1f);
    // The animator is checked as well as the position, since a body that is held in place could
    // still be playing its walk.
    EXPECT_LT(ai.enemyAnimator->getFloat("Speed"), 0.05f);
}

// Mended: with time paused the root-motion step divided by a frame time of 0.
TEST(EnemyPatrol, PausedTimeLeavesTheAgentStillAndFinite) {
    Scene s;
    s.load(Json::array({enemytest::floorEntity(
        Json::array({route("Route", 1, {{-3.5f, 0, -3.5f}, {3.5f, 0, -3.5f}}),
                     enemytest::soldier("rifleman", {-3.5f, 0, -2}, 90,
                                        {{"waypointRoute", "Floor/Route#KvWaypointsRoute"}})}))}));
    KvEnemyAI& ai = s.ai();
    // Gets the soldier moving first, so there is root motion in progress when time stops.
    s.te.seconds(1.5);
    // A time scale of 0 makes the scaled frame time 0, and a float division by it gives infinity
    // or NaN.
    s.e.time().setTimeScale(0);
    s.te.frames(30);
    const rs::Vec3 v = ai.agent->velocity();
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    // Time runs again before the position is checked, because a NaN picked up during the pause
    // would persist and spread into each later position.
    s.e.time().setTimeScale(1);
    s.te.seconds(1);
    const rs::Vec3 p = s.entity("Floor/Soldier").transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
    EXPECT_NEAR(p.y, 0, 0.02f);
}

// The same seed gives the same paths; the soldiers do walk.
TEST(EnemyPatrol, TheSameSeedGivesTheSameSoldierPaths) {
    // Each run builds its own Scene from the seed, so the two runs have nothing but that number in
    // common.
    auto run = [](uint64_t seed) {
        Scene s(seed);
        Json kids = Json::array({route("A", 1, {{-4, 0, -4}, {4, 0, -4}, {4, 0, 0}}),
                                 route("B", 1, {{-4, 0, 4}, {0, 0, 2}, {-4, 0, 0}})});
        kids.push_back(enemytest::soldier("rifleman", {-4, 0, -3}, 90,
                                          {{"waypointRoute", "Floor/A#KvWaypointsRoute"}}, "One"));
        kids.push_back(enemytest::soldier("heavy", {-4, 0, 3}, 90,
                                          {{"waypointRoute", "Floor/B#KvWaypointsRoute"}}, "Two"));
        s.load(Json::array({enemytest::floorEntity(kids)}));
        std::vector<rs::Vec3> track;
        // Ten seconds in half-second samples. Soldier One lands on the even indices and Two on the
        // odd ones.
        for (int i = 0; i < 20; ++i) {
            s.te.seconds(0.5);
            track.push_back(s.entity("Floor/One").transform().position());
            track.push_back(s.entity("Floor/Two").transform().position());
        }
        return track;
    };
    const auto a = run(7), b = run(7);
    ASSERT_EQ(a.size(), b.size());
    // Compared exactly, without a tolerance: the same seed must repeat the same arithmetic, and a
    // small drift already means that something else got in.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
    // The last entry and a[1] both belong to Two, so this is the distance one soldier covered.
    // Without it two runs of motionless soldiers would also agree.
    EXPECT_GT(glm::length(a.back() - a[1]), 1.0f) << "they walked";
}

// One target position for the attack test, and whether the enemy may fire at it.
struct AngleCase {
    const char* name;
    rs::Vec3 target;  // the target's position; the enemy stands at the origin facing +z
    bool fires;
};

// The attack angle is measured seen from above, so a target on another floor or on a
// descending helicopter straight ahead is faced; off to the side it is not.
TEST(EnemyAttack, TheAttackAngleIsHorizontalAndTheCadenceIsTheFireRate) {
    Scene s;
    // The weapon's FireRate of 0.5 is what the cadence count at the end depends on.
    Json gun = {{"name", "Gun"},
                {"active", false},
                {"components", Json::array({{{"type", "KvWeapon"}, {"Type", 1}, {"FireRate", 0.5}}})}};
    s.load(Json::array({gun,
                        enemytest::floorEntity(Json::array(
                            {enemytest::soldier("guard", {0, 0, 0}, 0, {{"AssignedWeapon", "Gun"}})})),
                        enemytest::player({0, 0, 6}, "Player", false)}));
    KvEnemyAI& ai = s.ai();
    ai.stopPlaying = true;
    ai.actualSensorPos = {0, 1.6f, 0};
    // 0.0698 and 0.1047 radians are 4 and 6 degrees, so the limit must lie between them. The last
    // row is about 27 degrees aside once its height is ignored. A target straight overhead has no
    // horizontal direction at all and still has to count as faced.
    const AngleCase cases[] = {
        {"level, ahead", {0, 0, 6}, true},
        {"a floor up, ahead", {0, 5, 6}, true},
        {"two floors down, ahead", {0, -5, 6}, true},
        {"straight overhead", {0, 6, 0}, true},
        {"4 degrees aside", {6 * std::sin(0.0698f), 0, 6 * std::cos(0.0698f)}, true},
        {"6 degrees aside", {6 * std::sin(0.1047f), 0, 6 * std::cos(0.1047f)}, false},
        {"above and aside", {3, 5, 6}, false},
    };
    for (const AngleCase& c : cases) {
        s.entity("Player").transform().setPosition(c.target);
        ai.playerTransform = &s.entity("Player");
        // Puts the last shot far in the past, so the cadence does not hold back any row. It also
        // serves as the marker: a greater value afterwards means that this call fired.
        ai.LastFireTimer = -100;
        // The trigger set by a row that fired would still be there in the next one, as no frame
        // runs in between to use it up.
        ai.enemyAnimator->resetTrigger("CancelAlert");
        ai.AttackPlayer();
        EXPECT_EQ(ai.LastFireTimer > -100, c.fires) << c.name;
        // Firing also sends CancelAlert. It is read before the animator steps, because the
        // animator takes the trigger away again.
        EXPECT_EQ(ai.enemyAnimator->getBool("CancelAlert"), c.fires) << c.name;
    }
    // The cadence: once per FireRate.
    s.entity("Player").transform().setPosition({0, 0, 6});
    int attacks = 0;
    // The old time lets the first call fire at once, and last starts equal to it so that this
    // first attack is counted.
    float last = ai.LastFireTimer = -100;
    for (int f = 0; f < 120; ++f) {  // two seconds
        ai.AttackPlayer();
        // An attack shows as a change of LastFireTimer. At a rate of 0.5 they fall at about 0,
        // 0.5, 1 and 1.5 seconds; the next, at 2, lies outside the 120 frames.
        if (ai.LastFireTimer != last) ++attacks, last = ai.LastFireTimer;
        s.te.frames(1);
    }
    EXPECT_EQ(attacks, 4);
}

}  // namespace
