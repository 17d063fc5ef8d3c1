// Navigation: baking, paths, several surfaces, agents and carving obstacles.
#include <gtest/gtest.h>

#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/scene/dump.h"
#include "support/test_engine.h"
#include "tests/platform/physics/physics_test_util.h"

using namespace rs;
using rstest::TestEngine;

namespace {

// A 20 x 20 floor (top at `y`) split by a wall along z with a gap at each end.
NavMeshSurface& arena(Engine& e, const std::string& name, float y = 0) {
    Entity& root = e.createEntity(name);
    root.transform().setPosition({0, y, 0});
    // Boxes take world positions, so `y` appears again here although the root already sits at that
    // height. For y = 10 the slab spans 9 to 10 and its top is the floor asked for.
    rstest::box(e, "Floor", {0, y - 0.5f, 0}, {20, 1, 20}, &root);
    // The wall covers x -0.5 to 0.5 and z -8 to 8 on a floor that runs from z -10 to 10, which
    // leaves 2 units open at each end. The paths and obstacle sizes in the tests below are worked
    // out from these numbers.
    rstest::box(e, "Wall", {0, y + 1, 0}, {1, 2, 16}, &root);
    auto* s = root.addComponent<NavMeshSurface>();
    s->setCellSize(0.25f);
    return *s;
}

// GoogleTest builds a new fixture for each test, so no mesh, agent or log line carries over. The
// members initialise in declaration order: `t` has to come before `e`, and `e` before `nav`.
struct Navigation : ::testing::Test {
    TestEngine t;
    Engine& e = t.engine();
    NavigationWorld& nav = *NavigationWorld::of(e);
    // With one fixed step to a frame, frame counts below can be read as time: 60 frames are one
    // second.
    void SetUp() override { rstest::oneStepPerFrame(e); }
};

TEST_F(Navigation, TheWorldIsInstalledAfterPhysics) {
    ASSERT_NE(NavigationWorld::of(e), nullptr);
    auto names = moduleInstallerNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "navigation"), names.end());
}

TEST_F(Navigation, BakesFromCollidersAndFindsAPathAroundTheWall) {
    NavMeshSurface& s = arena(e, "Arena");
    ASSERT_TRUE(s.bake());
    EXPECT_TRUE(s.baked());
    EXPECT_GT(s.polygonCount(), 0);
    EXPECT_GT(s.lastBakeMilliseconds(), 0);
    NavMeshPath path;
    ASSERT_TRUE(nav.calculatePath({-5, 0, 0}, {5, 0, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    // A route round the wall needs at least one corner between its two ends, so two corners would
    // mean a straight line through it.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().x, -5, 0.3f);
    EXPECT_NEAR(path.corners.back().x, 5, 0.3f);
    // Straight legs to the wall's corners at (-0.5, 8) and (0.5, 8) give 9.18 + 1 + 9.18 = 19.4,
    // while the line through the wall would be 10. The bound of 17 separates the two with room for
    // the mesh's coarseness.
    EXPECT_GT(path.length(), 17.0f);  // around an end of the 16-long wall
    for (const Vec3& c : path.corners) EXPECT_NEAR(c.y, 0, 0.3f);
    // No corner goes through the wall.
    for (const Vec3& c : path.corners)
        EXPECT_TRUE(std::fabs(c.x) > 0.5f || std::fabs(c.z) > 8.0f) << c.x << "," << c.z;
}

// calculatePath returns true for a partial path as well, so a caller has to read `status` to learn
// whether the goal itself can be reached.
TEST_F(Navigation, AnUnreachablePointGivesAPartialPath) {
    NavMeshSurface& s = arena(e, "Arena");
    // The pillar reaches from the floor to y = 5, with a 2 x 2 top that is wide enough to carry
    // mesh of its own.
    rstest::box(e, "Pillar", {-7, 2.5f, -7}, {2, 5, 2}, &s.entity());
    ASSERT_TRUE(s.bake());
    NavMeshPath path;
    // The pillar's top is baked but cannot be climbed.
    ASSERT_TRUE(nav.calculatePath({5, 0, 5}, {-7, 5, -7}, path));
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    NavMeshHit hit;
    // The last argument limits how far the mesh may be from the point: the floor is 0.5 below this
    // one and is found, but 30 below the next one and is not.
    EXPECT_TRUE(nav.samplePosition({3, 0.5f, 3}, hit, 1.0f));
    EXPECT_NEAR(hit.position.y, 0, 0.3f);
    EXPECT_FALSE(nav.samplePosition({3, 30, 3}, hit, 1.0f));
}

TEST_F(Navigation, ABakeWithNothingToBakeFailsWithOneLine) {
    Entity& empty = e.createEntity("Empty");
    auto* s = empty.addComponent<NavMeshSurface>();
    // The count is compared with what was there before, so errors logged while the engine started
    // do not matter, and a second line for the same failure would show.
    size_t before = e.log().count(LogLevel::Error);
    EXPECT_FALSE(s->bake());
    EXPECT_EQ(e.log().count(LogLevel::Error), before + 1);
    EXPECT_TRUE(e.log().contains("no colliders"));
    NavMeshPath path;
    // No mesh exists after the failed bake, so the query returns false instead of giving a partial
    // path.
    EXPECT_FALSE(nav.calculatePath({0, 0, 0}, {1, 0, 1}, path));
}

TEST_F(Navigation, ASurfaceThatNeverWentLiveDoesNotBake) {
    Entity& off = e.createEntity("Off");
    // The entity is switched off before the surface is added, so the component has not been live
    // when bake() is first called.
    off.setActive(false);
    rstest::box(e, "Floor", {0, -0.5f, 0}, {10, 1, 10}, &off);
    auto* s = off.addComponent<NavMeshSurface>();
    EXPECT_FALSE(s->bake());
    EXPECT_TRUE(e.log().contains("not active and enabled"));
    off.setActive(true);
    // Activating the entity is all it takes: the same surface and collider bake without being
    // added again.
    EXPECT_TRUE(s->bake());
}

TEST_F(Navigation, AskingForTheSameDestinationAgainKeepsThePath) {
    NavMeshSurface& s = arena(e, "Arena");
    ASSERT_TRUE(s.bake());
    Entity& walker = e.createEntity("Walker");
    walker.transform().setPosition({-5, 0, 0});
    auto* agent = walker.addComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->setDestination({5, 0, 0}));
    // Half a second of walking takes the agent away from its start, so the distance compared below
    // belongs to a path already in progress.
    t.frames(30);
    float before = agent->remainingDistance();
    ASSERT_TRUE(agent->setDestination({5, 0, 0}));
    // No frame runs between the two readings, so a path kept as it was gives the same distance,
    // while a path planned afresh could differ slightly.
    EXPECT_FLOAT_EQ(agent->remainingDistance(), before);
    ASSERT_TRUE(agent->setDestination({5, 0, 1}));
    EXPECT_NE(agent->remainingDistance(), before);
}

TEST_F(Navigation, SeveralSurfacesEachServeTheirOwnFloor) {
    NavMeshSurface& low = arena(e, "Low", 0);
    NavMeshSurface& high = arena(e, "High", 10);
    ASSERT_TRUE(low.bake());
    ASSERT_TRUE(high.bake());
    // Both probes lie 0.2 above a floor and the floors are 10 apart, so height alone decides which
    // surface answers.
    EXPECT_EQ(nav.surfaceNear({3, 0.2f, 3}), &low);
    EXPECT_EQ(nav.surfaceNear({3, 10.2f, 3}), &high);
    NavMeshPath path;
    ASSERT_TRUE(nav.calculatePath({-5, 10, 0}, {5, 10, 0}, path));
    // Both arenas have the same plan, so only the corners' height shows that the path was laid on
    // the upper mesh.
    for (const Vec3& c : path.corners) EXPECT_NEAR(c.y, 10, 0.3f);
    EXPECT_EQ(nav.stats().surfaces, 2);
}

TEST_F(Navigation, AnAgentKnowsItsRemainingDistanceAtOnceAndWalksThere) {
    NavMeshSurface& s = arena(e, "Arena");
    ASSERT_TRUE(s.bake());
    Entity& walker = e.createEntity("Walker");
    walker.transform().setPosition({-5, 0, 0});
    auto* agent = walker.addComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->isOnNavMesh());
    // Zero is also the answer when there is no destination, so the distance alone does not tell an
    // agent that has arrived from one that was given nowhere to go.
    EXPECT_EQ(agent->remainingDistance(), 0);
    ASSERT_TRUE(agent->setDestination({5, 0, 0}));
    // This is read before any frame has run: setDestination has to plan the path itself and not
    // leave it to the next step.
    float remaining = agent->remainingDistance();
    EXPECT_GT(remaining, 17.0f);
    EXPECT_NEAR(remaining, agent->path().length(), 1e-4f);
    EXPECT_TRUE(agent->hasPath());
    t.frames(60);
    EXPECT_LT(agent->remainingDistance(), remaining - 2.0f);
    EXPECT_GT(glm::length(agent->velocity()), 1.0f);
    // Facing where it goes.
    Vec3 fwd = walker.transform().forward();
    Vec3 v = glm::normalize(agent->velocity());
    // Only the horizontal parts are compared. A dot product of 0.7 is an angle of about 45
    // degrees, which leaves the body room to lag behind while it turns at a corner.
    EXPECT_GT(glm::dot(Vec3(fwd.x, 0, fwd.z), Vec3(v.x, 0, v.z)), 0.7f);
    // That makes 13 seconds in all for a route of about 19.4 units, enough for any average speed
    // above 1.5.
    t.frames(60 * 12);
    EXPECT_LT(agent->remainingDistance(), 0.2f);
    EXPECT_NEAR(walker.transform().position().x, 5, 0.3f);
    EXPECT_NEAR(walker.transform().position().z, 0, 0.3f);
}

TEST_F(Navigation, AnAgentWaitsForItsSurfaceToBeBaked) {
    NavMeshSurface& s = arena(e, "Arena");
    Entity& walker = e.createEntity("Walker");
    walker.transform().setPosition({-5, 0, 3});
    auto* agent = walker.addComponent<NavMeshAgent>();
    EXPECT_FALSE(agent->isOnNavMesh());
    // False here means that there is no path yet, not that the request was dropped: the
    // destination is kept and used once a mesh exists.
    EXPECT_FALSE(agent->setDestination({-5, 0, -3}));
    t.frames(2);
    ASSERT_TRUE(s.bake());
    // The agent is not asked again: the frame after the bake has to put it on the mesh and plan
    // the path to the remembered point, 6 units away.
    t.frames(1);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_EQ(agent->surface(), &s);
    // The destination asked for before is taken up.
    EXPECT_GT(agent->remainingDistance(), 5.0f);
}

TEST_F(Navigation, VelocityOverridesSteerForAStep) {
    NavMeshSurface& s = arena(e, "Arena");
    ASSERT_TRUE(s.bake());
    Entity& walker = e.createEntity("Walker");
    walker.transform().setPosition({-5, 0, 0});
    auto* agent = walker.addComponent<NavMeshAgent>();
    agent->setUpdateRotation(false);
    // The override is renewed before each frame. Thirty steps of 1/60 s at speed 2 cover 30 * 2 /
    // 60 = 1 unit, the z expected below.
    for (int i = 0; i < 30; ++i) {
        agent->setVelocity({0, 0, 2});
        t.frames(1);
    }
    EXPECT_NEAR(walker.transform().position().z, 1.0f, 0.05f);
    EXPECT_NEAR(walker.transform().position().x, -5.0f, 0.05f);
    // A zero vector is an override like the others: the agent has to stand still in the next step
    // and not glide on at its former speed.
    agent->setVelocity({0, 0, 0});
    t.frames(1);
    EXPECT_NEAR(walker.transform().position().z, 1.0f, 0.05f);
}

// Root motion sets the velocity once a frame; the agent must cover the same ground whether a
// frame holds several fixed steps or a step comes every few frames.
TEST_F(Navigation, AVelocitySetOnceAFrameHoldsForThatFramesStepsAtEveryFrameRate) {
    // A 0.02 step goes 2.5 times into a frame at 20 fps, 0.83 times at 60 fps and 0.35 times at
    // 144 fps, so the three rates cover frames with several steps and frames with none.
    e.time().setFixedDeltaTime(0.02f);
    NavMeshSurface& s = arena(e, "Arena");
    ASSERT_TRUE(s.bake());
    for (float fps : {20.0f, 60.0f, 144.0f}) {
        Entity& walker = e.createEntity("Walker");
        walker.transform().setPosition({-5, 0, -4});
        auto* agent = walker.addComponent<NavMeshAgent>();
        agent->setUpdateRotation(false);
        agent->setSpeed(8);  // the agent's own speed must not show through between overrides
        // The goal is 10 units away and the run covers 1.5, so arrival does not slow the agent
        // while it is measured.
        ASSERT_TRUE(agent->setDestination({-5, 0, 6}));
        t.frames(1, 1.0f / fps);
        // The start is taken after the first frame, so whatever the agent did under its own
        // steering before the first override is left out.
        const float z0 = walker.transform().position().z;
        const int n = static_cast<int>(fps);  // one second
        for (int i = 0; i < n; ++i) {
            agent->setVelocity({0, 0, 1.5f});
            t.frames(1, 1.0f / fps);
        }
        // One second at 1.5 gives 1.5 units at each rate. A single 0.02 step at the agent's own
        // speed of 8 would cover 0.16 instead of 0.03, enough to break the tolerance.
        EXPECT_NEAR(walker.transform().position().z - z0, 1.5f, 0.1f) << fps << " fps";
        e.destroyImmediate(walker);
    }
}

TEST_F(Navigation, UnderAVelocityOverrideTheAgentStillTurnsTowardItsPath) {
    NavMeshSurface& s = arena(e, "Arena");
    ASSERT_TRUE(s.bake());
    Entity& walker = e.createEntity("Walker");
    walker.transform().setPosition({-5, 0, 0});
    auto* agent = walker.addComponent<NavMeshAgent>();
    // At 360 degrees a second the quarter turn to -x needs a quarter of a second, half of the 30
    // frames run below.
    agent->setAngularSpeed(360);
    ASSERT_TRUE(agent->setDestination({-9, 0, 0}));  // to the walker's left; it faces +z
    for (int i = 0; i < 30; ++i) {
        // Walk forward the way the body faces, as root motion does.
        agent->setVelocity(walker.transform().forward() * 1.0f);
        t.frames(1);
    }
    // A forward x below -0.9 puts the facing within about 26 degrees of -x. The velocity is taken
    // from the facing, so the walk bends round with the turn.
    EXPECT_LT(walker.transform().forward().x, -0.9f) << "turned to face the path";
    EXPECT_LT(walker.transform().position().x, -5.2f) << "and walked along it";
}

// Agents stand on the floor, not a cell above it: a 0.3-thick slab is three cells of 0.1.
TEST_F(Navigation, AgentsStandOnAFloorWhoseTopIsAWholeNumberOfCellsUp) {
    // These tops are 0, 25, 50 and 175 cells of 0.1, but 0.1 has no exact binary value and the
    // division can land a hair off a whole number. Rounding up from there would stand the agent
    // 0.1 too high, ten times the tolerance below.
    for (float top : {0.0f, 2.5f, 5.0f, 17.5f}) {
        Entity& root = e.createEntity("Floor");
        rstest::box(e, "Slab", {0, top - 0.15f, 0}, {12, 0.3f, 12}, &root);
        auto* s = root.addComponent<NavMeshSurface>();
        s->setCellHeight(0.1f);
        ASSERT_TRUE(s->bake());
        Entity& walker = e.createEntity("Walker");
        walker.transform().setPosition({1, top, 1});
        auto* agent = walker.addComponent<NavMeshAgent>();
        ASSERT_TRUE(agent->setDestination({-3, top, 2}));
        t.frames(30);
        EXPECT_NEAR(walker.transform().position().y, top, 0.01f) << "floor at " << top;
        // Walker and floor go before the next height is tried, so that each round has one surface
        // to bake and walk on.
        e.destroyImmediate(walker);
        e.destroyImmediate(root);
        t.frames(1);
    }
}

// A soldier chasing a helicopter beside its floor walks to the floor's edge nearest to it.
TEST_F(Navigation, ADestinationBesideTheSurfaceLeadsToItsNearestEdge) {
    NavMeshSurface& s = arena(e, "Arena");
    ASSERT_TRUE(s.bake());
    Entity& walker = e.createEntity("Walker");
    walker.transform().setPosition({5, 0, 0});
    auto* agent = walker.addComponent<NavMeshAgent>();
    t.frames(1);
    ASSERT_TRUE(agent->setDestination({16, 1.5f, 2}));  // 6 beyond the edge at x = 10
    EXPECT_TRUE(agent->isPathPartial());
    // destination() gives the point the agent will walk to, not the one asked for. The wide x
    // tolerance allows for a mesh that ends short of the floor's edge, since the agent's radius is
    // kept clear of it.
    EXPECT_NEAR(agent->destination().x, 10, 0.8f);
    EXPECT_NEAR(agent->destination().z, 2, 0.3f);
    NavMeshPath path;
    EXPECT_TRUE(agent->calculatePath({16, 1.5f, 2}, path));
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    // Far out of reach there is still no destination.
    EXPECT_FALSE(agent->setDestination({40, 0, 0}));
    // This point is 30 beyond the edge where the earlier one was 6, so the search for a nearest
    // edge has a limit between the two.
    EXPECT_FALSE(agent->calculatePath({40, 0, 0}, path));
}

// A body held still by a zero velocity keeps its facing, so what turns it is its own aim.
TEST_F(Navigation, AZeroVelocityOverrideKeepsTheFacing) {
    NavMeshSurface& s = arena(e, "Arena");
    ASSERT_TRUE(s.bake());
    Entity& walker = e.createEntity("Walker");
    walker.transform().setPosition({-5, 0, 0});
    auto* agent = walker.addComponent<NavMeshAgent>();
    agent->setAngularSpeed(360);
    // The path leads to the walker's left, and the turning speed would allow half a turn in the 30
    // frames. If it still faces +z afterwards, the zero velocity held it.
    ASSERT_TRUE(agent->setDestination({-9, 0, 0}));
    for (int i = 0; i < 30; ++i) {
        agent->setVelocity(Vec3(0));
        t.frames(1);
    }
    EXPECT_GT(walker.transform().forward().z, 0.99f);
    EXPECT_NEAR(walker.transform().position().x, -5, 0.05f);
}

TEST_F(Navigation, StoppedAgentsAndResetPathsStayPut) {
    NavMeshSurface& s = arena(e, "Arena");
    ASSERT_TRUE(s.bake());
    Entity& walker = e.createEntity("Walker");
    walker.transform().setPosition({-5, 0, 0});
    auto* agent = walker.addComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->setDestination({-5, 0, 6}));
    // The reset takes effect in the call itself: path and remaining distance are gone before a
    // frame runs.
    agent->resetPath();
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->remainingDistance(), 0);
    t.frames(60);
    EXPECT_NEAR(walker.transform().position().z, 0, 0.2f);
    ASSERT_TRUE(agent->setDestination({-5, 0, 6}));
    agent->setStopped(true);
    agent->setSpeed(3);  // parameters are applied at the step
    // One second at speed 3 towards a goal 6 units away would carry the agent far past the 0.3
    // allowed if the stop were lost when the new speed is applied.
    t.frames(60);
    EXPECT_NEAR(walker.transform().position().z, 0, 0.3f);
}

TEST_F(Navigation, MovingTheEntityByHandMovesTheAgent) {
    NavMeshSurface& s = arena(e, "Arena");
    ASSERT_TRUE(s.bake());
    Entity& walker = e.createEntity("Walker");
    walker.transform().setPosition({-5, 0, 0});
    auto* agent = walker.addComponent<NavMeshAgent>();
    t.frames(2);
    // By now the agent has its own simulated position near z = 0. The next step has to take the
    // entity's new position over instead of writing the old one back.
    walker.transform().setPosition({-5, 0, 5});
    t.frames(1);
    EXPECT_NEAR(agent->nextPosition().z, 5, 0.05f);
    EXPECT_NEAR(walker.transform().position().z, 5, 0.05f);
}

TEST_F(Navigation, CarvingObstaclesCloseTheGapsAndOpenThemAgain) {
    NavMeshSurface& s = arena(e, "Arena");
    ASSERT_TRUE(s.bake());
    NavMeshPath path;
    ASSERT_TRUE(nav.calculatePath({-5, 0, 5}, {5, 0, 5}, path));
    float viaNorth = path.length();
    Entity& door = e.createEntity("Door");
    // The box covers z 7.75 to 10.25, overlapping both the wall's end at 8 and the floor's edge at
    // 10, so no strip stays open beside it.
    door.transform().setPosition({0, 1, 9});
    auto* obstacle = door.addComponent<NavMeshObstacle>();
    obstacle->setSize({1.5f, 2, 2.5f});
    obstacle->setCarving(true);
    EXPECT_TRUE(obstacle->carvingNow());
    // carvingNow() answers at once, but the mesh is given a frame to be cut before a path is asked
    // for.
    t.frames(1);
    ASSERT_TRUE(nav.calculatePath({-5, 0, 5}, {5, 0, 5}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    // Round the north end the route is about 5.4 + 1 + 5.4 = 11.8 units, round the south end 13.8
    // + 1 + 13.8 = 28.5, so the detour adds well over 10.
    EXPECT_GT(path.length(), viaNorth + 10.0f);  // the long way, through the south gap
    Entity& door2 = e.createEntity("Door2");
    door2.transform().setPosition({0, 1, -9});
    auto* obstacle2 = door2.addComponent<NavMeshObstacle>();
    obstacle2->setSize({1.5f, 2, 2.5f});
    obstacle2->setCarving(true);
    t.frames(1);
    ASSERT_TRUE(nav.calculatePath({-5, 0, 5}, {5, 0, 5}, path));
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    // The two holes are withdrawn in different ways, one by turning carving off and one by
    // deactivating the entity. Both have to give the mesh back.
    obstacle->setCarving(false);
    door2.setActive(false);
    t.frames(1);
    ASSERT_TRUE(nav.calculatePath({-5, 0, 5}, {5, 0, 5}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_NEAR(path.length(), viaNorth, 0.5f);
    EXPECT_EQ(nav.stats().carvingObstacles, 0);
}

TEST_F(Navigation, SceneDataSetsTheFields) {
    t.loadScene(R"({"entities": [
        {"name": "Ground", "components": [
            {"type": "NavMeshSurface", "agentRadius": 0.4, "agentHeight": 1.8, "agentMaxClimb": 0.9, "cellSize": 0.3},
            {"type": "BoxCollider", "center": [0, -0.5, 0], "size": [10, 1, 10]}]},
        {"name": "Soldier", "position": [2, 0, 2], "components": [
            {"type": "NavMeshAgent", "speed": 2, "stoppingDistance": 0.5}]},
        {"name": "Door", "position": [0, 1, 0], "components": [
            {"type": "NavMeshObstacle", "shape": 0, "radius": 0.5, "height": 2, "carving": true}]}]})");
    auto* s = e.find("Ground")->getComponent<NavMeshSurface>();
    EXPECT_FLOAT_EQ(s->agentRadius(), 0.4f);
    ASSERT_TRUE(s->bake());
    auto* agent = e.find("Soldier")->getComponent<NavMeshAgent>();
    EXPECT_FLOAT_EQ(agent->speed(), 2);
    t.frames(1);
    EXPECT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->setDestination({-3, 0, -3}));
    // The straight way is 7.1 units and passes through the carving door at the origin, so the
    // agent has to go round it. At speed 2 that takes about four seconds of the ten given.
    t.frames(600);
    EXPECT_NEAR(agent->remainingDistance(), 0.5f, 0.15f);  // stopped short by stoppingDistance
    EXPECT_TRUE(e.find("Door")->getComponent<NavMeshObstacle>()->carvingNow());
}

uint64_t crowdRun() {
    TestEngine t;
    Engine& e = t.engine();
    NavMeshSurface& s = arena(e, "Arena");
    EXPECT_TRUE(s.bake());
    std::vector<NavMeshAgent*> agents;
    // Starts fill three columns at x -6 to -4, with z rising from -4 for the first agent to 3.7
    // for the last.
    for (int i = 0; i < 12; ++i) {
        Entity& w = e.createEntity("W" + std::to_string(i));
        w.transform().setPosition(
            {-6.0f + static_cast<float>(i % 3), 0, -4.0f + static_cast<float>(i) * 0.7f});
        agents.push_back(w.addComponent<NavMeshAgent>());
    }
    t.frames(1);
    // Goals run the other way, from z = 4 down to -3.7, so the agents' order is reversed on the
    // far side and they have to pass one another on the way round the wall.
    for (size_t i = 0; i < agents.size(); ++i)
        agents[i]->setDestination({6, 0, 4.0f - static_cast<float>(i) * 0.7f});
    t.frames(300);
    return stateHash(e);
}

// Both runs happen in one process, each with an engine of its own, and the hashes are compared
// with each other and not with a stored value. A difference would come from state left over
// between engines or from an order that is not fixed.
TEST(NavigationDeterminism, CrowdsRunTheSameTwice) {
    EXPECT_EQ(crowdRun(), crowdRun());
}

}  // namespace
