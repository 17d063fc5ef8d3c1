// Traps and camera-height zones: who is listed over entering, leaving, dying, being removed and
// the trap switching itself off; the damage ticks; the slowing and its undoing; the zone's camera
// height going up on entry and back down on exit.
#include <gtest/gtest.h>

#include "game/enemy/kv_environment_zone.h"
#include "game/enemy/kv_traps.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "hazard_fixture.h"

namespace {

using game::KvTraps;
using hazards::Json;

constexpr rs::Vec3 kInside{0, 0, 0};
constexpr rs::Vec3 kOutside{10, 0, 0};

Json trap(const Json& fields) {
    Json kv = {{"type", "KvTraps"}};
    for (auto& [k, v] : fields.items()) kv[k] = v;
    return {
        {"name", "Trap"},
        {"components",
         Json::array(
             {{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", {0, 0.5, 0}}, {"size", {3, 1, 3}}},
              kv})}};
}

struct TrapScene : hazards::Scene {
    explicit TrapScene(const Json& fields, int players = 2, int health = 100) {
        Json entities = Json::array({trap(fields)});
        for (int i = 0; i < players; ++i)
            entities.push_back(hazards::player("P" + std::to_string(i),
                                               kOutside + rs::Vec3(0, 0, 3.0f * static_cast<float>(i)), true,
                                               health));
        load(entities);
    }
    KvTraps& traps() { return get<KvTraps>("Trap"); }
    int hits(const std::string& p) { return recorder(p).count("ApplyDamage 10"); }
};

TEST(TrapsTest, AreaDamageTicksFromOneTenthOfASecondThenEverySecondWhileAnyoneIsInside) {
    TrapScene s(Json{{"damage", 10}});
    s.move("P0", kInside);
    s.move("P1", kInside + rs::Vec3(0.5f, 0, 0));
    EXPECT_TRUE(s.traps().damageOn);
    s.seconds(0.15);
    EXPECT_EQ(s.hits("P0"), 1);
    EXPECT_EQ(s.hits("P1"), 1);
    s.seconds(0.8);
    EXPECT_EQ(s.hits("P0"), 1);
    s.seconds(0.2);
    EXPECT_EQ(s.hits("P0"), 2);
    // One leaves: the other still burns.
    s.move("P1", kOutside);
    s.seconds(1.0);
    EXPECT_EQ(s.hits("P0"), 3);
    EXPECT_EQ(s.hits("P1"), 2);
    EXPECT_EQ(s.traps().playerGO.size(), 1u);
    // The last one leaves: the ticks stop.
    s.move("P0", kOutside);
    EXPECT_FALSE(s.traps().damageOn);
    s.seconds(2.0);
    EXPECT_EQ(s.hits("P0"), 3);
    // A trap's hit is nobody's shot.
    EXPECT_EQ(s.recorder("P0").log.front(), "PlayerTeam 3");
}

TEST(TrapsTest, SlowingIsSentOnEntryAndUndoneOnExitOnlyForAFactorOtherThanOne) {
    for (float factor : {0.5f, 1.0f}) {
        SCOPED_TRACE(factor);
        TrapScene s(Json{{"movSpeedFactor", factor}}, 1);
        s.move("P0", kInside);
        s.move("P0", kOutside);
        const std::vector<std::string> want =
            factor == 1 ? std::vector<std::string>{}
                        : std::vector<std::string>{"SetNewSpeed 0.5", "SetNewSpeed 1"};
        EXPECT_EQ(s.recorder("P0").log, want);
    }
}

TEST(TrapsTest, ExplosiveTrapHitsEveryoneInsideOnceSwitchesOffAndGivesTheirSpeedBack) {
    TrapScene s(Json{{"TrapType", 1}, {"movSpeedFactor", 0.5}}, 3);
    for (int i = 0; i < 3; ++i)
        s.move("P" + std::to_string(i), kInside + rs::Vec3(0.4f * static_cast<float>(i), 0, 0));
    s.seconds(0.5);
    rs::Entity* trapEntity = s.e.find("Trap");  // inactive entities are not found
    EXPECT_EQ(trapEntity, nullptr);
    for (int i = 0; i < 3; ++i) {
        const hazards::Recorder& r = s.recorder("P" + std::to_string(i));
        EXPECT_EQ(r.count("ApplyDamage 10"), 1) << i;
        // Slowed on the way in, restored when the trap went: nobody stays slow for ever.
        EXPECT_EQ(r.log.back(), "SetNewSpeed 1") << i;
    }
}

TEST(TrapsTest, VictimsThatDieOrAreRemovedInsideAreDroppedAndTheTicksStop) {
    // Ten health: the first tick kills P0. Its collider leaves the world without an exit report.
    TrapScene s(Json{{"movSpeedFactor", 0.5}}, 2, 10);
    s.move("P0", kInside);
    s.move("P1", kInside + rs::Vec3(0.5f, 0, 0));
    s.seconds(0.15);
    EXPECT_TRUE(s.get<game::KvTopDownCharInventory>("P0").isDead);
    s.frames(2);
    EXPECT_EQ(s.traps().playerGO.size(), 0u);  // both died (10 health each)
    EXPECT_FALSE(s.traps().damageOn);
    EXPECT_EQ(s.recorder("P0").log.back(), "SetNewSpeed 1");

    TrapScene r(Json::object(), 2);
    r.move("P0", kInside);
    r.move("P1", kInside + rs::Vec3(0.5f, 0, 0));
    r.e.destroyImmediate(r.entity("P1"));
    r.frames(1);
    EXPECT_EQ(r.traps().playerGO.size(), 1u);
    r.e.destroyImmediate(r.entity("P0"));
    r.frames(1);
    EXPECT_TRUE(r.traps().playerGO.empty());
    EXPECT_FALSE(r.traps().damageOn);
}

TEST(TrapsTest, AnInactiveTrapIgnoresItsTriggerAndEnemiesCountOnlyWhenAffected) {
    TrapScene s(Json{{"isActive", false}}, 1);
    s.move("P0", kInside);
    EXPECT_TRUE(s.traps().playerGO.empty());
    EXPECT_FALSE(s.traps().damageOn);

    TrapScene t(Json{{"affectPlayers", false}}, 1);
    t.move("P0", kInside);
    t.seconds(1.5);
    EXPECT_EQ(t.hits("P0"), 0);
}

TEST(EnvironmentZoneTest, ACharactersCameraRisesInsideAndComesBackDownOnExit) {
    hazards::Scene s;
    Json camera = {{"name", "Cam"},
                   {"components", Json::array({{{"type", "HazardTestCamera"}, {"height", 8}}})}};
    Json zone = {
        {"name", "Zone"},
        {"tag", "EnvZone"},
        {"components", Json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 4, 4}}},
                                    {{"type", "KvEnvironmentZone"}, {"CameraHeight", 14}}})}};
    s.load(
        Json::array({camera, zone,
                     hazards::player("P0", kOutside, true, 100,
                                     Json::array({{{"type", "HazardTestController"}, {"camera", "Cam"}}}))}));
    auto& cam = s.get<hazards::CameraProbe>("Cam");
    s.move("P0", kInside);
    EXPECT_EQ(cam.height, 14);
    s.move("P0", kOutside);
    EXPECT_EQ(cam.height, 8);
    // Switched off with the character inside: the camera comes down too.
    s.move("P0", kInside);
    EXPECT_EQ(cam.height, 14);
    s.entity("Zone").setActive(false);
    EXPECT_EQ(cam.height, 8);
}

}  // namespace
