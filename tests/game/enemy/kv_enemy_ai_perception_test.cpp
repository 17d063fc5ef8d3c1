// Perception: the view cone and the three distance bands, the sight ray (what blocks it and what
// does not), the closest-target choice, and hearing (only from Patrol, the cooldown, the alarm).
#include <gtest/gtest.h>

#include <cmath>

#include "enemy_fixture.h"

namespace {

using enemytest::Json;
using enemytest::Scene;
using game::KvEnemyAI;

// An enemy at the origin facing +z (sensor 1.6 up) with its frame step frozen, so each test
// drives one perception operation by hand; the player's aim point is its position + 1.6.
struct Bare : ::testing::Test {
    Scene s;
    KvEnemyAI* ai = nullptr;
    rs::Animator* anim = nullptr;

    void build(Json extra = Json::array(), Json fields = Json::object()) {
        Json f = {{"type", "KvEnemyAI"}};
        f.update(fields);
        Json enemy = {{"name", "Enemy"},
                      {"tag", "Enemy"},
                      {"layer", "Enemy"},
                      {"components", Json::array({{{"type", "Animator"}, {"controller", "soldier"}}, f})}};
        Json all = Json::array({enemy});
        for (auto& x : extra) all.push_back(x);
        s.load(all);
        ai = s.e.find("Enemy")->getComponent<KvEnemyAI>();
        anim = ai->enemyAnimator.get();
        ai->stopPlaying = true;
        ai->actualSensorPos = {0, 1.6f, 0};
    }
    rs::Entity& player() { return s.entity("Player"); }
};

struct BandCase {
    float distance;
    KvEnemyAI::AIState state;
    bool aiming;
};

TEST_F(Bare, TheDistanceBandsIncludeTheirBoundaries) {
    build(Json::array({enemytest::player({0, 0, 5}, "Player", false)}));
    const BandCase cases[] = {
        {18, KvEnemyAI::ChasingPlayer, false}, {15.01f, KvEnemyAI::ChasingPlayer, false},
        {15, KvEnemyAI::AimingPlayer, true},   {8.01f, KvEnemyAI::AimingPlayer, true},
        {8, KvEnemyAI::Attacking, true},       {3, KvEnemyAI::Attacking, true},
    };
    for (const BandCase& c : cases) {
        player().transform().setPosition({0, 0, c.distance});
        rs::PhysicsWorld::of(s.e)->syncTransforms();
        ai->playerTransform = &player();
        ai->actualState = KvEnemyAI::Patrol;
        ai->playerLastTimeSeen = 0;
        ai->CheckPlayerVisibility(ai->lookAngle);
        EXPECT_TRUE(ai->playerIsVisible) << c.distance;
        EXPECT_EQ(ai->actualState, c.state) << c.distance;
        EXPECT_EQ(anim->getBool("Aiming"), c.aiming) << c.distance;
        EXPECT_FLOAT_EQ(ai->playerActualDistance, c.distance);
    }
}

struct ConeCase {
    float lookAngle;
    rs::Vec3 direction;  // from the enemy, level with its eyes
    bool seen;
};

TEST_F(Bare, TheViewConeIsOpenStrictlyInsideLookAngle) {
    build(Json::array({enemytest::player({0, 0, 5}, "Player", false)}));
    const ConeCase cases[] = {
        {90, {0, 0, 1}, true},        {90, {1, 0, 0.01f}, true},
        {90, {1, 0, 0}, false},  // the edge is outside
        {90, {-1, 0, -0.01f}, false}, {180, {0, 0, -1}, false},
        {360, {0, 0, -1}, true},  // all around
        {30, {0.5f, 0, 1}, true},     {30, {1, 0, 1}, false},
    };
    for (const ConeCase& c : cases) {
        player().transform().setPosition(glm::normalize(c.direction) * 6.0f);
        rs::PhysicsWorld::of(s.e)->syncTransforms();
        ai->playerTransform = &player();
        ai->playerIsVisible = false;
        ai->actualState = KvEnemyAI::Patrol;
        ai->playerLastTimeSeen = 0;
        ai->CheckPlayerVisibility(c.lookAngle);
        const bool seen = ai->actualState == KvEnemyAI::Attacking;
        EXPECT_EQ(seen, c.seen) << c.lookAngle << " deg, toward " << c.direction.x << "," << c.direction.z;
    }
    // Outside the cone with an alarm running, the enemy keeps checking the sound.
    player().transform().setPosition({0, 0, -6});
    ai->actualAlarmedTimer = 3;
    ai->CheckPlayerVisibility(90);
    EXPECT_EQ(ai->actualState, KvEnemyAI::CheckingSound);
    EXPECT_FALSE(anim->getBool("Aiming"));
}

struct RayCase {
    const char* name;
    Json between;  // what stands at z = 4 between the enemy and the player at z = 8
    bool seen;
};

TEST_F(Bare, TheSightRayIsBlockedByWallsButNotByTriggersOrOtherEnemies) {
    const Json trigger = {
        {"name", "Noise"},
        {"tag", "Noise"},
        {"layer", "PlayerCharacter"},
        {"position", {0, 1.6, 4}},
        {"components", Json::array({{{"type", "SphereCollider"}, {"radius", 1.5}, {"isTrigger", true}}})}};
    const RayCase cases[] = {
        {"nothing", Json(nullptr), true},
        {"a wall", enemytest::box("Wall", {0, 1, 4}, {4, 3, 0.3f}), false},
        {"an obstacle", enemytest::box("Crate", {0, 1.5f, 4}, {1, 1, 1}, "Obstacle"), false},
        {"a noise trigger", trigger, true},
        {"another soldier", enemytest::box("Mate", {0, 1, 4}, {1, 2, 1}, "Enemy"), true},
    };
    for (const RayCase& c : cases) {
        Json extra = Json::array({enemytest::player({0, 0, 8})});
        if (!c.between.is_null()) extra.push_back(c.between);
        build(extra);
        ai->playerTransform = &player();
        ai->playerLastTimeSeen = 0;
        ai->CheckPlayerVisibility(90);
        EXPECT_EQ(ai->playerIsVisible, c.seen) << c.name;
        EXPECT_EQ(ai->actualState, c.seen ? KvEnemyAI::Attacking : KvEnemyAI::Patrol) << c.name;
    }
}

TEST_F(Bare, TheRayIsThrottledAndAMissLeavesTheLastVerdict) {
    // The player's capsule on a layer the ray does not see: the ray meets nothing at all.
    Json p = enemytest::player({0, 0, 6});
    p["layer"] = "Default";
    build(Json::array({p}));
    ai->playerTransform = &player();
    ai->playerIsVisible = true;
    ai->CheckPlayerVisibility(90);
    EXPECT_TRUE(ai->playerIsVisible) << "no hit: the previous verdict stands";
    EXPECT_EQ(ai->actualState, KvEnemyAI::Attacking);
    // A wall appears, but the next ray may only fly 0.1 s after the last.
    s.e.find("Player")->setLayer(s.e.layerFromName("PlayerCharacter"));
    rs::Entity& wall = s.e.createEntity("Wall");
    wall.setLayer(s.e.layerFromName("Level"));
    wall.transform().setPosition({0, 1, 3});
    wall.addComponent<rs::BoxCollider>()->setSize({4, 3, 0.3f});
    rs::PhysicsWorld::of(s.e)->syncTransforms();
    ai->CheckPlayerVisibility(90);
    EXPECT_TRUE(ai->playerIsVisible) << "throttled";
    s.te.seconds(0.11);
    ai->CheckPlayerVisibility(90);
    EXPECT_FALSE(ai->playerIsVisible);
}

TEST_F(Bare, TheClosestTargetWinsTiesKeepTheChoiceAndAVanishedTargetFreesTheBound) {
    build(Json::array({enemytest::player({0, 0, 6}, "A"), enemytest::player({6, 0, 0}, "B"),
                       enemytest::player({0, 0, 12}, "Far")}));
    ai->FindPlayers();
    ASSERT_EQ(ai->play.size(), 3u);
    EXPECT_EQ(ai->playerTransform.get(), s.e.find("A")) << "equal distances: the earlier stays";
    EXPECT_FLOAT_EQ(ai->playerActualDistance, 6);
    ai->GetClosestPlayer();
    EXPECT_EQ(ai->playerTransform.get(), s.e.find("A"));
    // The target and its twin vanish: the farther one must be taken, not refused for good.
    s.e.destroyImmediate(*s.e.find("A"));
    s.e.destroyImmediate(*s.e.find("B"));
    ai->GetClosestPlayer();
    EXPECT_EQ(ai->playerTransform.get(), s.e.find("Far"));
    EXPECT_FLOAT_EQ(ai->playerActualDistance, 12);
    // No candidates at all.
    ai->play.clear();
    ai->GetClosestPlayer();
    EXPECT_EQ(ai->playerTransform.get(), nullptr);
    EXPECT_EQ(ai->playerActualDistance, 9999);
    EXPECT_EQ(ai->actualState, KvEnemyAI::Patrol);
}

// The frame step with a target that is destroyed mid-chase: the chase ends.
TEST(EnemyPerception, AChaseEndsWhenItsTargetIsDestroyed) {
    Scene s;
    s.load(Json::array({enemytest::floorEntity(Json::array(
                            {enemytest::soldier("rifleman", {-4, 0, -4}, 45, {{"waypointRoute", nullptr}})})),
                        enemytest::player({4, 0, 4})}));
    KvEnemyAI& ai = s.ai();
    ai.aimingDistance = 5;  // the player at 11 units: chase it
    s.te.seconds(0.5);
    ASSERT_EQ(ai.actualState, KvEnemyAI::ChasingPlayer);
    s.e.destroy(s.entity("Player"));
    s.te.seconds(0.5);
    EXPECT_EQ(ai.actualState, KvEnemyAI::Patrol);
    EXPECT_FALSE(ai.enemyAnimator->getBool("Aiming"));
}

// ---- hearing -------------------------------------------------------------------------------

struct Hearing : ::testing::Test {
    Scene s;
    KvEnemyAI* ai = nullptr;
    void SetUp() override {
        // A rifleman facing away from where the noises come from, with a route to walk.
        Json floor = enemytest::floorEntity(Json::array({enemytest::soldier("guard", {0, 0, -2}, 180)}));
        s.load(Json::array({floor}));
        ai = &s.ai();
        ai->stopPlaying = true;
    }
    bool alert() { return ai->enemyAnimator->getBool("Alert"); }
};

TEST_F(Hearing, OnlyAPatrollingEnemyStartsAnAlarmThenEveryNoiseWithin15SecondsRenewsIt) {
    struct Step {
        double at;  // seconds of game time
        KvEnemyAI::AIState state;
        rs::Vec3 noise;
        bool alarmed;  // an alarm was started or renewed
        bool alert;    // with the "Alert" animation
    };
    const Step steps[] = {
        {1, KvEnemyAI::ChasingPlayer, {3, 0, 3}, false, false},  // no alarm yet: only from Patrol
        {2, KvEnemyAI::Patrol, {3, 0, 3}, true, true},
        {7, KvEnemyAI::ChasingPlayer, {-3, 0, 3}, true, false},    // 5 s later: renewed, whatever the state
        {12, KvEnemyAI::AimingPlayer, {-3, 0, -4}, true, false},   // within 15 s of the last alarm (at 7)
        {30, KvEnemyAI::ChasingPlayer, {4, 0, -4}, false, false},  // cooled down: not while chasing
        {31, KvEnemyAI::Patrol, {4, 0, -4}, true, true},           // but from Patrol, with "Alert"
    };
    double clock = s.e.time().time();
    for (const Step& st : steps) {
        s.te.seconds(st.at - clock);
        clock = s.e.time().time();
        ai->actualState = st.state;
        ai->actualAlarmedTimer = 0;
        ai->enemyAnimator->resetTrigger("Alert");
        ai->CheckPlayerNoise(st.noise);
        EXPECT_EQ(ai->actualAlarmedTimer > 0, st.alarmed) << "at " << st.at;
        EXPECT_EQ(alert(), st.alert) << "at " << st.at;
        if (st.alarmed) {
            EXPECT_EQ(ai->lastNoisePos, st.noise);
            EXPECT_NEAR(ai->newtAlarm, clock, 1e-3);
            EXPECT_EQ(ai->actualAlarmedTimer, 10);
        }
    }
}

TEST_F(Hearing, DeafFightersAndUnreachableNoisesChangeNothing) {
    struct Case {
        const char* who;
        void (*set)(KvEnemyAI&);
        rs::Vec3 noise;
    };
    const Case cases[] = {
        {"doNotAttackPlayer", [](KvEnemyAI& a) { a.doNotAttackPlayer = true; }, {3, 0, 3}},
        {"dead", [](KvEnemyAI& a) { a.dead = true; }, {3, 0, 3}},
        {"tower defence", [](KvEnemyAI& a) { a.towerDefenseAI = true; }, {3, 0, 3}},
        {"friendly", [](KvEnemyAI& a) { a.friendlyAI = true; }, {3, 0, 3}},
        {"out of reach", [](KvEnemyAI&) {}, {60, 0, 0}},
    };
    rs::NavMeshAgent* agent = ai->agent.get();
    ASSERT_TRUE(agent->setDestination({2, 0, -4}));
    const rs::Vec3 before = agent->destination();
    for (const Case& c : cases) {
        c.set(*ai);
        ai->actualState = KvEnemyAI::Patrol;
        ai->CheckPlayerNoise(c.noise);
        EXPECT_EQ(ai->actualAlarmedTimer, 0) << c.who;
        EXPECT_FALSE(alert()) << c.who;
        EXPECT_NEAR(glm::length(agent->destination() - before), 0, 1e-3f) << c.who;
        ai->doNotAttackPlayer = ai->dead = ai->towerDefenseAI = ai->friendlyAI = false;
    }
}

TEST_F(Hearing, AnAlarmSendsTheEnemyToLookForTenSecondsThenItPatrolsAgain) {
    ai->stopPlaying = false;
    // The frame step only decides while it has candidates: give it a player far away.
    rs::Entity& far = s.e.createEntity("Far");
    far.setTag("Player");
    far.transform().setPosition({0, 0, 40});
    ai->FindPlayers();
    ai->actualState = KvEnemyAI::Patrol;
    ai->CheckPlayerNoise({3, 0, 4});
    ASSERT_GT(ai->actualAlarmedTimer, 0);
    s.te.seconds(5);
    EXPECT_EQ(ai->actualState, KvEnemyAI::CheckingSound);
    s.te.seconds(5.2);
    EXPECT_EQ(ai->actualState, KvEnemyAI::Patrol);
    EXPECT_LE(ai->actualAlarmedTimer, 0);
}

// Gunfire: the player's shot opens a noise sphere for one physics step; the soldier inside it
// hears it (through its trigger entry) and goes to look, one outside it does not.
TEST(EnemyHearing, APlayersShotIsHeardWithinItsLoudness) {
    for (float loudness : {12.0f, 4.0f}) {
        Scene s;
        Json p = enemytest::player({0, 0, 4});
        p["components"].push_back({{"type", "NoiseMaker"}});
        s.load(Json::array({enemytest::floorEntity(Json::array(
                                {enemytest::soldier("guard", {0, 0, -4}, 180, {{"standInPlace", false}})})),
                            p}));
        KvEnemyAI& ai = s.ai();
        s.te.seconds(0.5);
        ASSERT_EQ(ai.actualState, KvEnemyAI::Patrol) << "facing away, it has not seen the player";
        s.entity("Player").sendMessage(rs::MessageId("MakeNoise"), loudness);
        s.te.frames(3);
        const bool heard = loudness > 8.5f;
        EXPECT_EQ(ai.actualState == KvEnemyAI::CheckingSound, heard) << loudness;
        EXPECT_EQ(ai.actualAlarmedTimer > 0, heard) << loudness;
        if (heard) {
            EXPECT_NEAR(ai.lastNoisePos.z, 4, 0.01f);
            // It plays "Alert", turns toward the noise and finds who made it.
            s.te.seconds(3);
            EXPECT_EQ(ai.playerTransform.get(), &s.entity("Player"));
            EXPECT_EQ(ai.actualState, KvEnemyAI::Attacking);
            EXPECT_GT(s.entity("Floor/Soldier").transform().forward().z, 0.9f);
        }
        // The sphere is closed again after the step.
        auto* sphere = s.e.find("Player/Shot Noise")->getComponent<rs::SphereCollider>();
        EXPECT_FALSE(sphere->enabled());
    }
}

}  // namespace
