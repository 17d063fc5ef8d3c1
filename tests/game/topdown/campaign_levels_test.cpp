// The campaign played: every campaign scene loads clean and starts its chain; the objective chain
// by kind and its faults; the first level played from the keyboard to its exit, and the second
// level starting with the weapons and ammunition carried out of the first.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <string>

#include "campaign_listener.h"
#include "game/common/messages.h"
#include "game/enemy/kv_destroyable_actor.h"
#include "game/kitweapons/kv_weapon.h"
#include "game/topdown/kv_door_manager.h"
#include "game/topdown/kv_game_setup.h"
#include "game/topdown/kv_level_settings.h"
#include "game/topdown/kv_objective.h"
#include "game/topdown/kv_objectives_manager.h"
#include "game/topdown/kv_pickup_kinds.h"
#include "game/topdown/kv_player_info.h"
#include "game/topdown/kv_player_settings.h"
#include "game/topdown/kv_reach_target.h"
#include "game/topdown/kv_top_down_char_controller.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "support/test_engine.h"

namespace {

using game::KvObjective;
using game::KvObjectivesManager;
using game::KvTopDownCharInventory;

// Each row sets who plays before the scene is loaded, because the number of spawned bodies is
// checked against that choice. A row then passes in two stages: a clean log and the right head
// count after three frames, and a running objective chain 1.5 seconds later.
TEST(CampaignLevels, EveryCampaignSceneLoadsCleanAndSpawnsItsPlayers) {
    const struct {
        const char* scene;
        int players;
    } rows[] = {{"TD_Level1", 1}, {"TD_Level2", 1}, {"TD_Coop1", 2}};
    for (const auto& r : rows) {
        // A new engine for each row gives it an empty log, so a warning from one scene is not
        // counted against the next.
        rstest::TestEngine te;
        rs::Engine& e = te.engine();
        // Who joined comes from the selection screen.
        auto* chosen = e.scenes().assetAs<game::KvPlayerSettings>("td_player_settings");
        ASSERT_NE(chosen, nullptr);
        // The flag list and the count have to agree. One player gives true, false, false, false
        // with a count of 1; the co-op row gives true, true, false, false with a count of 2.
        chosen->playersInGame = {true, r.players > 1, false, false};
        chosen->finalPlayerCount = r.players;
        e.scenes().load(r.scene);
        te.frames(3);
        // The whole log is read, so the lines written during the load count as well as those of
        // the first three frames. Info and lower levels pass.
        for (const rs::Log::Line& l : e.log().lines())
            EXPECT_LT(l.level, rs::LogLevel::Warning) << r.scene << ": " << l.text;
        rs::Entity* setupEntity = e.find("GameSetup");
        ASSERT_NE(setupEntity, nullptr) << r.scene;
        auto* setup = setupEntity->getComponent<game::KvGameSetup>();
        int spawned = 0;
        // All four slots are asked, not just the expected ones, so a body too many fails the row
        // as surely as a missing one.
        for (int i = 0; i < 4; ++i) spawned += setup->playerEntity(i) ? 1 : 0;
        EXPECT_EQ(spawned, r.players) << r.scene;
        auto* m = setupEntity->getComponent<KvObjectivesManager>();
        ASSERT_NE(m, nullptr);
        // The manager pauses before its first objective, so it is given time to get past that
        // before its index and active flag are read.
        te.seconds(1.5);
        EXPECT_EQ(m->actualObjective, 0) << r.scene;
        EXPECT_TRUE(m->ObjectiveManagerActive) << r.scene;
    }
}

// ---- the chain ---------------------------------------------------------------------------------

using Json = nlohmann::json;

// Builds a kinematic player that tests move by setting its position. The Compass child starts
// inactive, and a lookup by path does not return inactive entities, so finding "Hero/Compass"
// tells whether the compass is lit.
Json body(const std::string& name, float x) {
    return {{"name", name},
            {"tag", "Player"},
            {"position", {x, 0, 0}},
            {"components",
             Json::array(
                 {{{"type", "CapsuleCollider"}, {"center", {0, 0.9, 0}}, {"height", 1.8}, {"radius", 0.35}},
                  {{"type", "Rigidbody"}, {"isKinematic", true}},
                  {{"type", "KvTopDownCharInventory"}, {"Compass", name + "/Compass"}}})},
            {"children", Json::array({{{"name", "Compass"}, {"active", false}}})}};
}

// Makes a trigger two units wide whose centre is one unit above the position, so it stands on the
// ground. At x = 12 it reaches from 11 to 13 and from height 0 to 2. The extra components are
// added after the collider.
Json box(const std::string& name, rs::Vec3 p, Json comps = Json::array()) {
    Json c = Json::array(
        {{{"type", "BoxCollider"}, {"center", {0, 1, 0}}, {"size", {2, 2, 2}}, {"isTrigger", true}}});
    for (auto& x : comps) c.push_back(x);
    return {{"name", name}, {"position", {p.x, p.y, p.z}}, {"components", c}};
}

// A manager on "Chain" with the objectives given (each an entity under it), a player at the origin.
struct Chain {
    // The engine reference below is initialised from this member, and members are built in the
    // order they are declared, so the two must not be swapped.
    rstest::TestEngine te;
    rs::Engine& e = te.engine();
    Chain(Json objectives, Json extra = Json::array()) {
        Json refs = Json::array();
        // A reference is the entity's path, a hash sign and the component type: an objective named
        // "Go" becomes "Chain/Go#KvObjective". The path holds because the objectives are loaded as
        // children of "Chain", and the order of this list is the order of the chain.
        for (auto& o : objectives) refs.push_back("Chain/" + o["name"].get<std::string>() + "#KvObjective");
        // The 0.5 second delay is the pause that the 0.7 second waits in the tests are measured
        // against. The listener sits on the manager's own entity, so it hears the messages that
        // arrive there.
        Json entities = Json::array({body("Hero", 0),
                                     {{"name", "Chain"},
                                      {"components", Json::array({{{"type", "KvObjectivesManager"},
                                                                   {"delayTimer", 0.5},
                                                                   {"timeToShowCompleteMissionHUD", 5},
                                                                   {"Objectives", refs}},
                                                                  {{"type", "CampaignTestListener"}}})},
                                      {"children", objectives}}});
        for (auto& x : extra) entities.push_back(x);
        te.loadScene(Json{{"entities", entities}}.dump());
        te.frames(3);
    }
    KvObjectivesManager& manager() { return *e.find("Chain")->getComponent<KvObjectivesManager>(); }
    // The path lookup fails once the manager has switched an objective off, so the second search
    // goes through all objectives, inactive ones included, and matches by entity name. Without it
    // a finished objective could not be examined. The result is null if neither way finds one.
    KvObjective* objective(const std::string& name) {
        rs::Entity* x = e.find("Chain/" + name);
        if (!x) {
            for (KvObjective* o : e.findObjectsOfType<KvObjective>(true))
                if (o->entity().name() == name) return o;
            return nullptr;
        }
        return x->getComponent<KvObjective>();
    }
    KvTopDownCharInventory& hero() { return *e.find("Hero")->getComponent<KvTopDownCharInventory>(); }
};

// The kinds used in these tests are 0 reach, 1 kill, 2 destroy, 3 collect and 4 hold a zone. The
// given fields are written after the defaults, so a field with the same key replaces the default.
Json objective(const std::string& name, int kind, Json fields, Json children = Json::array()) {
    Json c = {{"type", "KvObjective"}, {"ObjectiveType", kind}, {"missionTitle", name}};
    for (auto& [k, v] : fields.items()) c[k] = v;
    return {{"name", name}, {"components", Json::array({c})}, {"children", children}};
}

// Every row is a chain of one objective, so completing it must also clear the whole chain. The
// row's action stands for the event in play, and the checks before and after it show that the
// event, not the passing of time alone, ended the objective.
TEST(ObjectiveChain, EachKindCompletesOnItsOwnEvent) {
    const struct {
        const char* kind;
        Json objective;
        Json extra;
        std::function<void(Chain&)> act;
        bool compass;
    } rows[] = {
        {"reach",
         objective("Go", 0, {{"reachTarget", "Chain/Go/Target"}},
                   Json::array({box("Target", {12, 0, 0}, {{{"type", "KvReachTarget"}}})})),
         Json::array(),
         [](Chain& c) {
             c.e.find("Hero")->transform().setPosition({12, 0, 0});
         },
         true},
        {"kill", objective("Kill", 1, {{"enemySpawners", {"Spawner#KvEnemySpawner"}}}),
         Json::array(
             {{{"name", "Spawner"},
               {"components",
                Json::array({{{"type", "KvEnemySpawner"}, {"MaxCount", 2}, {"SpawnerEnabled", false}}})}}}),
         [](Chain& c) {
             // The spawner was loaded at the root of the scene but is looked up under the
             // objective here, because a running objective has its targets as children. That is
             // how a message sent upwards from the spawner reaches it. Two deaths match the
             // spawner's MaxCount of 2.
             rs::Entity* s = c.e.find("Chain/Kill/Spawner");
             ASSERT_NE(s, nullptr);
             s->sendMessageUpwards(game::msg::EnemyDead);
             s->sendMessageUpwards(game::msg::EnemyDead);
         },
         false},
        {"destroy", objective("Wreck", 2, {{"detroyableTargets", {"Crate#KvDestroyableActor"}}}),
         Json::array({{{"template", "hazards/crate"}, {"name", "Crate"}, {"position", {6, 0, 0}}}}),
         [](Chain& c) {
             for (auto* a : c.e.findObjectsOfType<game::KvDestroyableActor>()) a->ApplyDamage(1000);
         },
         true},
        {"collect", objective("Take", 3, {{"pickupableObjects", {"Key#KvPickupKey", "Ammo#KvPickupAmmo"}}}),
         Json::array({{{"template", "td/pickups/key_blue"}, {"name", "Key"}, {"position", {8, 0, 8}}},
                      {{"template", "td/pickups/ammo_full"}, {"name", "Ammo"}, {"position", {-8, 0, 8}}}}),
         [](Chain& c) {
             // The message is sent from the pickups themselves, so no player has to walk to them.
             // Both have to report, since the objective lists two objects.
             for (auto* p : c.e.findObjectsOfType<game::KvPickupObject>())
                 p->entity().sendMessageUpwards(game::msg::CollectablePickup);
         },
         true},
        {"wait", objective("Hold", 4, {{"resistZone", "Zone"}, {"timeLimit", 1}}),
         Json::array({box("Zone", {-12, 0, 0}, {{{"type", "KvReachTarget"}}})}),
         [](Chain& c) {
             // The hero stays in the zone from here on. The limit of one second is shorter than
             // the 1.5 seconds the loop waits after the action, so the hold can run out in that
             // time.
             c.e.find("Hero")->transform().setPosition({-12, 0, 0});
         },
         false},
        // Nothing to hold: the chain goes on instead of waiting for ever.
        {"wait without a zone", objective("Idle", 4, {{"timeLimit", 1}}), Json::array(), [](Chain&) {},
         false},
    };
    for (const auto& r : rows) {
        Chain c(Json::array({r.objective}), r.extra);
        KvObjectivesManager& m = c.manager();
        const std::string name = r.objective["name"];
        c.te.seconds(0.7);  // the pause before the first objective
        KvObjective* o = c.objective(name);
        ASSERT_NE(o, nullptr) << r.kind;
        // An objective without a zone may already be over when the first pause ends, so its active
        // state and compass are not checked at this point.
        if (std::string(r.kind) != "wait without a zone") {
            EXPECT_TRUE(o->objectiveActive) << r.kind;
            EXPECT_EQ(c.hero().CompassActive, r.compass) << r.kind;
        }
        r.act(c);
        // Long enough for the one-second hold, yet well short of the 5 seconds set for the
        // completion banner, which must still be showing when it is checked below.
        c.te.seconds(1.5);
        EXPECT_FALSE(o->objectiveActive) << r.kind;
        EXPECT_TRUE(m.allObjectivesClear) << r.kind;
        EXPECT_TRUE(m.complMissionHUDVisible) << r.kind;
        // The compass goes out with its objective; the targets that remain outlive it.
        EXPECT_FALSE(c.hero().CompassActive) << r.kind;
        EXPECT_FALSE(c.e.find("Hero/Compass")) << r.kind;
        EXPECT_EQ(c.e.find("Chain/" + name), nullptr) << r.kind;  // switched off
        // Only a lower limit is checked, because the listener counts every report of the player's
        // last position and the row does not depend on how many there are.
        EXPECT_GE(c.e.find("Chain")->getComponent<campaigntest::Listener>()->lastPos, 1) << r.kind;
    }
}

// Both runs let the same one-second limit expire with no enemy killed; only the isImportant flag
// differs. The unimportant failure must move on to "Then", while the important one must report the
// game over and stay where it is.
TEST(ObjectiveChain, AnUnimportantFailureGoesOnWithoutABannerAndKeepsItsTargetsAnImportantOneLoses) {
    for (bool important : {false, true}) {
        Chain c(Json::array({objective("Timed", 1,
                                       {{"enemySpawners", {"Spawner#KvEnemySpawner"}},
                                        {"useTimeLimit", true},
                                        {"timeLimit", 1},
                                        {"isImportant", important}}),
                             objective("Then", 0, {{"reachTarget", "Hero"}})}),
                Json::array({{{"name", "Spawner"},
                              {"components", Json::array({{{"type", "KvEnemySpawner"},
                                                           {"MaxCount", 3},
                                                           {"SpawnerEnabled", false}}})}}}));
        KvObjectivesManager& m = c.manager();
        auto& heard = *c.e.find("Chain")->getComponent<campaigntest::Listener>();
        c.te.seconds(0.7);
        // The number to kill comes from the spawner's MaxCount of 3, not from a field of the
        // objective.
        EXPECT_EQ(c.objective("Timed")->enemiesToKill, 3);
        // The objective began about 0.5 seconds after the start and 0.7 have passed, so this wait
        // brings it to about 1.3 seconds, past its limit of 1.
        c.te.seconds(1.1);
        EXPECT_TRUE(c.objective("Timed")->reachedTimeLimit);
        EXPECT_FALSE(m.complMissionHUDVisible);
        // The spawner is back under the chain, alive and in the level.
        rs::Entity* spawner = c.e.find("Chain/Spawner");
        ASSERT_NE(spawner, nullptr) << important;
        EXPECT_EQ(heard.gameOver, important ? 1 : 0);
        // One more 0.5 second pause fits in this wait, so a chain that goes on has reached index 1
        // by now. After an important failure the index must still be 0.
        c.te.seconds(0.7);
        EXPECT_EQ(m.actualObjective, important ? 0 : 1);
    }
}

TEST(ObjectiveChain, AnObjectiveWithNothingToDoReportsToTheManagerBeforeItsOwnFirstFrame) {
    // The objective's entity is switched off by the manager before it ever ran a frame.
    Chain c(Json::array(
        {objective("Empty", 2, Json::object()), objective("Next", 0, {{"reachTarget", "Hero"}})}));
    c.te.seconds(0.7);
    // The objective is already switched off, so it is found through the search that includes
    // inactive entities. Its link to the manager must be set all the same, or it could not have
    // reported.
    EXPECT_EQ(c.objective("Empty")->objectivesManager.get(), &c.manager());
    EXPECT_TRUE(c.e.log().contains("No Targets Assigned"));
    c.te.seconds(0.7);
    EXPECT_EQ(c.manager().actualObjective, 1);
}

TEST(HoldZone, CountsOnlyTheLivingPlayersInsideAndPausesWhenOneSteps) {
    rstest::TestEngine te;
    rs::Engine& e = te.engine();
    // The zone needs both players and has 2 seconds to count. It covers x from -1 to 1, so A at
    // 0.3 starts inside and B at 20 outside.
    Json zone =
        box("Zone", {0, 0, 0},
            {{{"type", "KvReachTarget"}, {"isResistZone", true}, {"totalPlayers", 2}, {"actualTimer", 2}}});
    te.loadScene(Json{{"entities", Json::array({body("A", 0.3f), body("B", 20), zone})}}.dump());
    te.frames(3);
    auto* z = e.find("Zone")->getComponent<game::KvReachTarget>();
    EXPECT_EQ(z->playerCount, 1);
    te.seconds(1);
    // One of the two required players is inside, so a full second must leave the timer at 2.
    EXPECT_NEAR(z->actualTimer, 2, 1e-4f);
    e.find("B")->transform().setPosition({-0.3f, 0, 0});
    te.seconds(1);
    EXPECT_TRUE(z->countTimer);
    // About one second should be left after a second with both inside. The extra 0.1 allows for
    // the frames the zone needs to notice B.
    EXPECT_LT(z->actualTimer, 1.1f);
    // One dies inside: the count pauses with what is left.
    e.find("B")->getComponent<KvTopDownCharInventory>()->isDead = true;
    te.frames(2);
    // Read after the two frames above, because the timer may still run a little before the death
    // is noticed. From this value on it must stand still.
    const float left = z->actualTimer;
    te.seconds(1);
    EXPECT_EQ(z->playerCount, 1);
    EXPECT_FALSE(z->countTimer);
    EXPECT_NEAR(z->actualTimer, left, 1e-4f);
    EXPECT_FALSE(z->timeReached);
}

// ---- the campaign played ------------------------------------------------------------------------

// Plays a campaign scene from the keyboard: the arrow of W, A, S, D towards a point, E to use or
// pick up, Enter to go on.
struct Player {
    rstest::TestEngine te;
    rs::Engine& e = te.engine();
    // A fixed step of a sixtieth of a second makes each run advance alike and turns the time
    // limits below into frame counts.
    static constexpr float dt = 1.0f / 60.0f;
    // Looked up again on every call, so the same helpers answer for the new character once another
    // scene has been loaded. Do not keep the pointer across a load.
    rs::Entity* character() { return e.find("GameSetup/TDSoldier (Clone)/Character"); }
    KvTopDownCharInventory& inv() { return *character()->getComponent<KvTopDownCharInventory>(); }
    KvObjectivesManager& chain() { return *e.find("GameSetup")->getComponent<KvObjectivesManager>(); }
    game::KvGameSetup& setup() { return *e.find("GameSetup")->getComponent<game::KvGameSetup>(); }
    void keys(bool w, bool a, bool s, bool d) {
        const std::pair<rs::Key, bool> k[] = {
            {rs::Key::W, w}, {rs::Key::A, a}, {rs::Key::S, s}, {rs::Key::D, d}};
        // All four keys are set each time, so a key held for the previous direction is released as
        // soon as it is no longer wanted.
        for (auto [key, down] : k) down ? e.input().pressKey(key) : e.input().releaseKey(key);
    }
    // Walks to (x, z); false when it is not there in `limit` seconds.
    bool walkTo(float x, float z, float radius = 0.5f, float limit = 15) {
        for (int f = 0; f < static_cast<int>(limit / dt); ++f) {
            const rs::Vec3 p = character()->transform().position();
            const float dx = x - p.x, dz = z - p.z;
            // The distance is measured on the ground plane; height does not count.
            if (std::sqrt(dx * dx + dz * dz) < radius) {
                keys(false, false, false, false);
                te.frames(20, dt);  // come to a stop
                return true;
            }
            // An axis within 0.25 of the target presses no key, which stops the character from
            // swaying around it. With both axes inside that band the distance is at most about
            // 0.354, so a radius below that could leave the player standing with no key down until
            // the limit. The 0.4 used for pickups stays above it.
            keys(dz > 0.25f, dx < -0.25f, dz<-0.25f, dx> 0.25f);
            te.frames(1, dt);
        }
        // The keys are released on failure too, or the character would walk on during the
        // following steps.
        keys(false, false, false, false);
        return false;
    }
    // Press and release each get a frame of their own, so the game sees the key go down and come
    // up, and a second tap counts as a new press.
    void tap(rs::Key k) {
        e.input().pressKey(k);
        te.frames(1, dt);
        e.input().releaseKey(k);
        te.frames(1, dt);
    }
    // Waits until objective `index` runs.
    bool waitFor(int index, float limit = 6) {
        for (int f = 0; f < static_cast<int>(limit / dt); ++f) {
            // Both conditions are needed: the right index does not count while the manager is
            // inactive. The check comes before the frame, so nothing advances if the objective
            // already runs.
            if (chain().actualObjective == index && chain().ObjectiveManagerActive) return true;
            te.frames(1, dt);
        }
        return false;
    }
};

// The steps build on each other: the key has to be taken before the console, the door opened
// before the pump room and the chain cleared before the exit. Waits and walks are therefore
// asserted, so a failure stops the test where it happened.
TEST(CampaignScenario, TheFirstLevelPlayedToItsExitCarriesTheWeaponsAndAmmunitionIntoTheSecond) {
    Player p;
    p.e.scenes().load("TD_Level1");
    p.te.frames(3, Player::dt);
    ASSERT_NE(p.character(), nullptr);
    // Reach the yard.
    ASSERT_TRUE(p.waitFor(0));
    EXPECT_TRUE(p.inv().CompassActive);
    ASSERT_TRUE(p.walkTo(0, -12));
    // Take the key and the shotgun kind (the kit's third weapon, which takes the rifle's place).
    ASSERT_TRUE(p.waitFor(1));
    ASSERT_TRUE(p.walkTo(-5, -4, 0.4f));
    p.tap(rs::Key::E);
    p.te.seconds(1, Player::dt);
    EXPECT_EQ(p.inv().BlueKeys, 1);
    ASSERT_TRUE(p.walkTo(5, -4, 0.4f));
    p.tap(rs::Key::E);
    p.te.seconds(1, Player::dt);
    EXPECT_EQ(p.inv().actualWeaponTypes[static_cast<size_t>(p.inv().ActiveWeapon)], 2);
    // Open the blue door at its console (the key is spent) and hold the pump room.
    ASSERT_TRUE(p.waitFor(2));
    ASSERT_TRUE(p.walkTo(3.5f, 1.0f, 0.4f));
    p.tap(rs::Key::E);
    p.te.seconds(1.5, Player::dt);
    EXPECT_EQ(p.inv().BlueKeys, 0);
    auto* door = p.e.find("Doors/BlueDoor")->getComponent<game::KvDoorManager>();
    EXPECT_TRUE(door->IsActive);
    // walkTo steers straight at its point and does not go round walls. This stop brings the
    // character back to x = 0, so the next leg leads straight ahead through the door.
    ASSERT_TRUE(p.walkTo(0, 1.5f));
    ASSERT_TRUE(p.walkTo(0, 12));
    p.te.seconds(3.5, Player::dt);
    EXPECT_TRUE(p.chain().allObjectivesClear);
    // A few shots out of the carried weapon before leaving.
    game::KvWeapon* held = p.inv().activeWeapon();
    ASSERT_NE(held, nullptr);
    // The name is copied, as are the counts and weapon types below, because the held weapon
    // belongs to the first level and must not be read after the next scene has loaded.
    const std::string heldName = held->WeaponName;
    p.e.input().pressKey(rs::Key::Mouse1);
    // Mouse1 goes down before this button and comes up after it, so it is held for the whole
    // burst. The pause after the release comes before the counts are copied, since they must not
    // change again before the exit.
    p.e.input().pressKey(rs::Key::Mouse0);
    p.te.seconds(0.4, Player::dt);
    p.e.input().releaseKey(rs::Key::Mouse0);
    p.e.input().releaseKey(rs::Key::Mouse1);
    p.te.seconds(0.5, Player::dt);
    const int bullets = held->ActualBullets, clips = held->ActualClips;
    const std::vector<int> types = p.inv().actualWeaponTypes;
    // The exit.
    ASSERT_TRUE(p.walkTo(0, 21));
    p.te.frames(5, Player::dt);
    EXPECT_EQ(p.setup().stage, game::KvGameSetup::levelComplete);
    p.tap(rs::Key::Return);
    p.te.frames(5, Player::dt);
    EXPECT_EQ(p.e.scenes().activeName(), "TD_Level2");
    ASSERT_NE(p.character(), nullptr);
    // Fetched anew from the second level's character. The whole list of weapon types is compared,
    // then the active weapon's name, bullets and magazines.
    KvTopDownCharInventory& next = p.inv();
    EXPECT_EQ(next.actualWeaponTypes, types);
    game::KvWeapon* carried = next.activeWeapon();
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->WeaponName, heldName);
    EXPECT_EQ(carried->ActualBullets, bullets);
    EXPECT_EQ(carried->ActualClips, clips);
    // A fresh level: the chain starts at its first objective.
    ASSERT_TRUE(p.waitFor(0));
}

// The game setup is called directly here instead of playing up to each point, which keeps the
// loss, the reload and the level change apart from the walking and shooting of the previous test.
TEST(CampaignScenario, ALostLevelResumesAtTheLostObjectiveTheExitWaitsForTheChainAndSpawnPointsReport) {
    Player p;
    p.e.scenes().load("TD_Level1");
    p.te.frames(3, Player::dt);
    game::KvGameSetup& setup = p.setup();
    // The player stands on the first spawn point.
    p.te.frames(5, Player::dt);
    ASSERT_EQ(setup.spawnPointFull.size(), 4u);
    EXPECT_TRUE(setup.spawnPointFull[0]);
    EXPECT_FALSE(setup.spawnPointFull[1]);
    // The exit does nothing while the chain runs.
    setup.PlayerReachedEndZone(1);
    EXPECT_EQ(setup.stage, game::KvGameSetup::inGame);
    // Lost at the third objective: the reload starts the chain there.
    setup.objectivesManager->actualObjective = 2;
    setup.GameOver();
    // This record is not part of the scene. It has to outlast the reload, because it brings the
    // lost objective's index into the new chain, and the same pointer is read again after
    // LevelDone.
    game::KvPlayerInfo* info = game::KvPlayerInfo::player1.get();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->lastObjectiveActive, 2);
    p.e.scenes().load("TD_Level1");
    p.te.frames(3, Player::dt);
    EXPECT_TRUE(p.waitFor(2));
    // A level done starts the next one fresh.
    p.setup().LevelDone();
    EXPECT_FALSE(info->loadPrevSettings);
    p.te.frames(3, Player::dt);
    EXPECT_EQ(p.e.scenes().activeName(), "TD_Level2");
    EXPECT_TRUE(p.waitFor(0));
}

}  // namespace

namespace {

// A co-op exit waits for every player standing, and only for them: a fallen team mate does not
// hold the level open.
TEST(CampaignLevels, TheExitWaitsForThePlayersStillStandingOnly) {
    rstest::TestEngine te;
    rs::Engine& e = te.engine();
    e.scenes().load("TD_Arena");
    te.frames(2);
    // With the enemies switched off, nobody else can hurt the players, so the only death is the
    // one the test causes.
    if (rs::Entity* soldiers = e.find("Enemies")) soldiers->setActive(false);
    auto* setup = e.findObjectOfType<game::KvGameSetup>();
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(setup->playerAlive(0)) << "the setup has had its first frame";
    setup->mode = game::KvGameSetup::Coop;
    setup->NewMultiplayerMatch(2);
    te.frames(1);
    ASSERT_TRUE(setup->playerAlive(0));
    ASSERT_TRUE(setup->playerAlive(1));
    // The exit takes the player's number counted from 1, while playerAlive and the inventory list
    // count from 0. Player 1 arrives here, and index 1 is player 2, who is still alive.
    setup->PlayerReachedEndZone(1);
    EXPECT_EQ(setup->stage, game::KvGameSetup::inGame) << "player 2 is still on the way";
    setup->playersInventorys[1]->entity().sendMessage(game::msg::ApplyDamage, 100000);
    te.frames(1);
    ASSERT_FALSE(setup->playerAlive(1));
    ASSERT_TRUE(setup->playerAlive(0));
    // Player 1 reports at the exit again after the team mate has fallen. The same call that left
    // the level running before must now complete it.
    setup->PlayerReachedEndZone(1);
    EXPECT_EQ(setup->stage, game::KvGameSetup::levelComplete);
}

}  // namespace
