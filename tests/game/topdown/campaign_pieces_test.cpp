// The campaign's level pieces: what each kind of pickup hands over (and what it refuses), who is
// in reach of a pickup, the item spawner's stock, the door's occupants over entering, leaving and
// dying, a console's key spending, spawn points, and the objective chain by kind with its faults
// (no zone to hold, no manager, targets after a failure, the compass, the game over).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "campaign_listener.h"
#include "game/common/messages.h"
#include "game/kitweapons/kv_weapon.h"
#include "game/topdown/kv_door_manager.h"
#include "game/topdown/kv_items_spawner.h"
#include "game/topdown/kv_objective.h"
#include "game/topdown/kv_objectives_manager.h"
#include "game/topdown/kv_pickup_kinds.h"
#include "game/topdown/kv_reach_target.h"
#include "game/topdown/kv_spawn_point.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "game/topdown/kv_usable_device.h"
#include "platform/core/engine.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/rendering/rendering.h"
#include "support/test_engine.h"

namespace campaigntest {

// Ties each message to its counter and gives the component the type name used in the scenes. The
// scenes in campaign_levels_test.cpp use that name too and register nothing themselves, so this
// source has to be linked together with them.
RS_COMPONENT(Listener, "CampaignTestListener") {
    t.message(game::msg::CollectablePickup, &Listener::Collected);
    t.message(game::msg::TargetPickedUp, &Listener::PickedUp);
    t.message(game::msg::SetActive, &Listener::SetActive);
    t.message(game::msg::StopUse, &Listener::StopUse);
    t.message(game::msg::GameOver, &Listener::GameOver);
    t.message(game::msg::UpdateLastPlayerPosObjective, &Listener::LastPos);
}

}  // namespace campaigntest

namespace {

using game::KvTopDownCharInventory;
using Json = nlohmann::json;

// A player body (tag "Player", kinematic capsule, inventory) named `name` at x.
Json hero(const std::string& name, float x, Json inventory = Json::object()) {
    // These are the defaults of every test player: a pistol as the only starting weapon, and 3
    // grenades out of at most 10. The hand's path starts with the player's name, so two heroes in
    // one level each use their own.
    Json inv = {{"type", "KvTopDownCharInventory"},
                {"WeaponListObject", "asset:kit_weapon_list"},
                {"WeaponR", name + "/Hand"},
                {"InitialWeapons", {"template:kit/weapons/pistol"}},
                {"grenadesCount", 3},
                {"maxGrenades", 10}};
    // Written after the defaults, so a test can replace one of them or add a field such as
    // BlueKeys.
    for (auto& [k, v] : inventory.items()) inv[k] = v;
    return {{"name", name},
            {"tag", "Player"},
            {"position", {x, 0, 0}},
            {"components",
             Json::array(
                 {{{"type", "CapsuleCollider"}, {"center", {0, 0.9, 0}}, {"height", 1.8}, {"radius", 0.35}},
                  {{"type", "Rigidbody"}, {"isKinematic", true}},
                  inv,
                  {{"type", "CampaignTestListener"}}})},
            {"children", Json::array({{{"name", "Hand"}, {"position", {0.2, 1.2, 0.4}}}})}};
}

struct Level {
    rstest::TestEngine te;
    rs::Engine& e = te.engine();
    explicit Level(Json entities) {
        te.loadScene(Json{{"entities", entities}}.dump());
        // Four frames pass before a test looks at anything, so triggers have already noted who
        // stands in them. Several tests read such a state straight after building the level.
        te.frames(4);
    }
    // Meant for entities that must be there. Where a missing or inactive entity is the expected
    // result, the tests call find on the engine and compare with null.
    rs::Entity& at(const std::string& path) {
        rs::Entity* x = e.find(path);
        EXPECT_NE(x, nullptr) << path;
        return *x;
    }
    KvTopDownCharInventory& inv(const std::string& name = "Hero") {
        return *at(name).getComponent<KvTopDownCharInventory>();
    }
    campaigntest::Listener& listener(const std::string& path) {
        return *at(path).getComponent<campaigntest::Listener>();
    }
    void move(const std::string& path, rs::Vec3 p) {
        at(path).transform().setPosition(p);
        // A move sets the position directly, and the triggers need these frames to notice who came
        // in or went out.
        te.frames(3);
    }
};

Json placed(const std::string& tmpl, const std::string& name, rs::Vec3 p) {
    return {{"template", tmpl}, {"name", name}, {"position", {p.x, p.y, p.z}}};
}

// ---- pickups ------------------------------------------------------------------------------------

TEST(Pickups, EachKindHandsOverItsContentAndAWeaponTheListLacksIsRefused) {
    // The kit's list: 0 pistol, 1 rifle, 2 minigun, 3 rocket launcher, 4 melee, 5 laser.
    struct Row {
        const char* pickup;
        // May be null when a row needs no preparation; the loop tests it before the call. Both
        // functions receive the weapon that was active before the pickup.
        std::function<void(KvTopDownCharInventory&, game::KvWeapon&)> before;
        std::function<void(KvTopDownCharInventory&, game::KvWeapon&)> check;
        bool taken;
    };
    // Each row starts from a state in which the pickup has a visible effect or meets its limit.
    // Grenades start at 9 with a maximum of 10, so the result is 10 however many the box holds.
    // The medium box adds half the magazines to 1: a weapon with 10 would end at 1 + 5 = 6.
    const Row rows[] = {
        {"ammo_small",
         [](auto&, game::KvWeapon& w) {
             w.ActualClips = 0;
             w.ActualBullets = 1;
         },
         [](auto&, game::KvWeapon& w) {
             // The division is between whole numbers and rounds down, so a weapon with 10 spare
             // magazines would get 2. The loaded magazine is filled up as well.
             EXPECT_EQ(w.ActualClips, w.Clips / 4);
             EXPECT_EQ(w.ActualBullets, w.Bullets);
         },
         true},
        // A small box tops up, never lowers, a full stock of spare magazines.
        {"ammo_small", [](auto&, game::KvWeapon& w) { w.ActualClips = w.Clips; },
         [](auto&, game::KvWeapon& w) { EXPECT_EQ(w.ActualClips, w.Clips); }, true},
        {"ammo_medium", [](auto&, game::KvWeapon& w) { w.ActualClips = 1; },
         [](auto&, game::KvWeapon& w) { EXPECT_EQ(w.ActualClips, std::min(w.Clips, 1 + w.Clips / 2)); },
         true},
        {"ammo_full", [](auto&, game::KvWeapon& w) { w.ActualClips = 0; },
         [](auto&, game::KvWeapon& w) { EXPECT_EQ(w.ActualClips, w.Clips); }, true},
        {"grenades", [](KvTopDownCharInventory& i, auto&) { i.grenadesCount = 9; },
         [](KvTopDownCharInventory& i, auto&) { EXPECT_EQ(i.grenadesCount, 10); }, true},
        {"health", [](KvTopDownCharInventory& i, auto&) { i.ActualHealth = 30; },
         [](KvTopDownCharInventory& i, auto&) { EXPECT_EQ(i.ActualHealth, i.Health); }, true},
        {"key_blue", nullptr, [](KvTopDownCharInventory& i, auto&) { EXPECT_EQ(i.BlueKeys, 1); }, true},
        {"key_yellow", nullptr, [](KvTopDownCharInventory& i, auto&) { EXPECT_EQ(i.YellowKeys, 1); }, true},
        {"key_red", nullptr, [](KvTopDownCharInventory& i, auto&) { EXPECT_EQ(i.RedKeys, 1); }, true},
        {"key_master", nullptr, [](KvTopDownCharInventory& i, auto&) { EXPECT_EQ(i.FullKeys, 1); }, true},
        {"weapon_rifle", nullptr,
         [](KvTopDownCharInventory& i, auto&) {
             // The hero starts with a pistol only, so slot 1 is empty until the rifle, kind 1,
             // lands there. In the refused row the same slot has to stay empty.
             ASSERT_NE(i.Weapon[1].get(), nullptr);
             EXPECT_EQ(i.actualWeaponTypes[1], 1);
         },
         true},
        {"weapon_fire_thrower", nullptr,
         [](KvTopDownCharInventory& i, auto&) { EXPECT_EQ(i.Weapon[1].get(), nullptr); }, false},
    };
    for (const Row& r : rows) {
        // The item is a child of "Objective", where the listener sits, so messages sent upwards
        // from the item are counted there. Half a unit ahead of the hero, it is in reach from the
        // start.
        Level l(Json::array({hero("Hero", 0),
                             {{"name", "Objective"},
                              {"components", Json::array({{{"type", "CampaignTestListener"}}})},
                              {"children", Json::array({placed(std::string("td/pickups/") + r.pickup, "Item",
                                                               {0, 0, 0.5f})})}}}));
        KvTopDownCharInventory& inv = l.inv();
        game::KvWeapon* w = inv.activeWeapon();
        ASSERT_NE(w, nullptr);
        if (r.before) r.before(inv, *w);
        auto* item = l.at("Objective/Item").getComponent<game::KvPickupObject>();
        // The pickup must already know the hero, since taking an item works only for a player in
        // reach. Stopping here tells a fault of reach from a fault of content.
        ASSERT_EQ(item->Player.get(), &l.at("Hero")) << r.pickup;
        inv.PickupItem();
        // The frame lets a taken item disappear before the lookup below.
        l.te.frames(1);
        r.check(inv, *w);
        campaigntest::Listener& heard = l.listener("Objective");
        EXPECT_EQ(heard.collected, r.taken ? 1 : 0) << r.pickup;
        EXPECT_EQ(heard.pickedUp, r.taken ? 1 : 0) << r.pickup;
        // Compares two truth values: the item must be gone if it was taken and still be there if
        // it was refused.
        EXPECT_EQ(l.e.find("Objective/Item") == nullptr, r.taken) << r.pickup;
    }
}

TEST(Pickups, TakingWithNobodyInReachKeepsItAndTheOneLeftInsideStillHasIt) {
    Level l(
        Json::array({hero("Hero", 0),
                     hero("Other", 0.4f),
                     {{"name", "Objective"},
                      {"components", Json::array({{{"type", "CampaignTestListener"}}})},
                      {"children", Json::array({placed("td/pickups/key_red", "Item", {0.2f, 0, 0.5f})})}}}));
    auto* item = l.at("Objective/Item").getComponent<game::KvPickupObject>();
    EXPECT_EQ(item->playersInReach().size(), 2u);
    EXPECT_TRUE(item->activeColor);
    // The first to come in walks away: the other still stands in reach.
    rs::Entity* first = item->playersInReach().front().get();
    rs::Entity* second = item->playersInReach().back().get();
    l.move(first->name(), {30, 0, 0});
    // The item must pass to the player who is left, not lose its taker because the first one went
    // away.
    EXPECT_EQ(item->Player.get(), second);
    EXPECT_TRUE(item->activeColor);
    // Both gone: nobody takes it, nothing is reported and it stays.
    l.move(second->name(), {-30, 0, 0});
    EXPECT_EQ(item->Player.get(), nullptr);
    EXPECT_FALSE(item->activeColor);
    // Called directly with nobody in reach. The item has to stay, and its parent must hear
    // nothing.
    item->PickupObjectNow(0);
    l.te.frames(1);
    EXPECT_NE(l.e.find("Objective/Item"), nullptr);
    EXPECT_EQ(l.listener("Objective").collected, 0);
    // A player who dies inside is no longer in reach.
    l.move(second->name(), {0.2f, 0, 0});
    EXPECT_EQ(item->Player.get(), second);
    // Only the flag is set and the body is not moved, so the pickup has to notice the death itself
    // and drop the player.
    second->getComponent<KvTopDownCharInventory>()->isDead = true;
    l.te.frames(2);
    EXPECT_EQ(item->Player.get(), nullptr);
}

TEST(ItemSpawner, RecordsItsItemReplacesItAfterTheDelayAndWithoutSpotsUsesItsOwnPlace) {
    // Builds a spawner with a delay of one second at z = 10, well away from the hero at the
    // origin, so no item is taken by accident. The given fields are written over the defaults.
    auto spawner = [](const std::string& name, float x, Json fields) {
        Json s = {{"type", "KvItemsSpawner"}, {"timeAfterRespawn", 1.0}};
        for (auto& [k, v] : fields.items()) s[k] = v;
        return Json{{"name", name}, {"position", {x, 0, 10}}, {"components", Json::array({s})}};
    };
    Level l(
        Json::array({hero("Hero", 0), spawner("Stocked", 5, {{"items", {"template:td/pickups/grenades"}}}),
                     spawner("Once", 10, {{"items", {"template:td/pickups/health"}}, {"spawnOnce", true}}),
                     spawner("Empty", 15, Json::object())}));
    auto* stocked = l.at("Stocked").getComponent<game::KvItemsSpawner>();
    auto* once = l.at("Once").getComponent<game::KvItemsSpawner>();
    auto* empty = l.at("Empty").getComponent<game::KvItemsSpawner>();
    // After the level's first four frames the ordinary spawner is still waiting for its delay,
    // whereas the one marked spawnOnce has put out its item without waiting.
    EXPECT_EQ(stocked->spawnedItem.get(), nullptr);
    ASSERT_NE(once->spawnedItem.get(), nullptr);
    l.te.seconds(1.2);
    rs::Entity* item = stocked->spawnedItem.get();
    ASSERT_NE(item, nullptr);
    // No spots were given, so the item must lie at the spawner's own position, x = 5 and z = 10.
    EXPECT_NEAR(glm::length(item->transform().position() - rs::Vec3(5, 0, 10)), 0, 1e-4f);
    // One item out: no more pile up while it lies there.
    l.te.seconds(3);
    // Three more delays have passed with the item still lying there, and the spawner must still
    // have just the one child.
    EXPECT_EQ(l.at("Stocked").transform().childCount(), 1u);
    EXPECT_EQ(empty->spawnedItem.get(), nullptr);
    // Taken: a new one after the delay, not before.
    l.e.destroy(*item);
    l.te.seconds(0.5);
    EXPECT_EQ(stocked->spawnedItem.get(), nullptr);
    // The two waits make 1.2 seconds since the item was destroyed. At 0.5 nothing may be there
    // yet; after the full delay of 1 second there must be a new one.
    l.te.seconds(0.7);
    EXPECT_NE(stocked->spawnedItem.get(), nullptr);
    // Spawned once: never replaced.
    l.e.destroy(*once->spawnedItem.get());
    l.te.seconds(3);
    EXPECT_EQ(once->spawnedItem.get(), nullptr);
}

// ---- doors and consoles -------------------------------------------------------------------------

TEST(Doors, OpenWhileAnyoneAdmittedIsInsideAndCloseOnceTheLastLeavesOrDies) {
    Level l(Json::array({hero("A", 20), hero("B", -20), placed("td/door", "Door", {0, 0, 0})}));
    auto* door = l.at("Door").getComponent<game::KvDoorManager>();
    int openings = 0, closings = 0;
    bool was = door->Action;
    // Steps one frame at a time and compares the door with its state in the frame before. A door
    // that shut and opened again within a step would look right at the end of it, but it would
    // raise the counters.
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) {
            l.te.frames(1);
            if (door->Action != was) (door->Action ? openings : closings)++;
            was = door->Action;
        }
    };
    // Enter, enter, leave, die: the occupants, the door, and one slide each way.
    const struct {
        const char* who;
        rs::Vec3 to;
        // When set, the player dies on the spot and the position in the row is not used.
        bool dies;
        int inside;
        bool open;
    } steps[] = {{"A", {0, 0, -1.5f}, false, 1, true},
                 {"B", {0.5f, 0, 1.5f}, false, 2, true},
                 {"A", {20, 0, 0}, false, 1, true},
                 {"B", {0.5f, 0, 1.5f}, true, 0, false}};
    for (const auto& s : steps) {
        if (s.dies)
            l.inv(s.who).isDead = true;
        else
            l.at(s.who).transform().setPosition(s.to);
        // Four frames let the door count its occupants again. Over the rows the count goes 1, 2,
        // 1, 0, and the door may close only at the last.
        step(4);
        EXPECT_EQ(door->occupants(), s.inside) << s.who;
        EXPECT_EQ(door->Action, s.open) << s.who;
    }
    // A single opening and a single closing show that B's arrival did not open the door anew, and
    // that A's leaving did not shut it on B.
    EXPECT_EQ(openings, 1);
    EXPECT_EQ(closings, 1);
    step(120);
    EXPECT_NEAR(l.at("Door/HolderR/Panel").transform().localPosition().x, 0, 0.01f);
    // Open: the panels slide out to DoorX.
    l.at("A").transform().setPosition({0, 0, -1.5f});
    // Two seconds' worth of steps at 60 a second is ample for the slide. B's dead body still lies
    // in the doorway, so A alone is holding the door open.
    step(120);
    EXPECT_NEAR(l.at("Door/HolderR/Panel").transform().localPosition().x, 1.5f, 0.01f);
    // Locked: it closes on whoever stands inside and carves the navigation surface.
    door->SetActive();
    // SetActive switches the door between locked and unlocked. A has not moved, so the panel can
    // return to 0 only if the lock outweighs the occupant.
    step(120);
    EXPECT_NEAR(l.at("Door/HolderR/Panel").transform().localPosition().x, 0, 0.01f);
    EXPECT_TRUE(l.at("Door/HolderR/Panel").getComponent<rs::NavMeshObstacle>()->carving());
    door->SetActive();
    // Read with no frame in between: unlocking has to end the carving at once, not when the panels
    // next move.
    EXPECT_FALSE(l.at("Door/HolderR/Panel").getComponent<rs::NavMeshObstacle>()->carving());
}

TEST(Consoles, AKeyOfTheColourOrAMasterKeyIsSpentAndWithoutEitherTheUseIsRefused) {
    // The rows also fix which key goes first. With a blue key and a master key, the blue one is
    // spent and the master stays at 1; the master is spent only when the colour is missing. Keys
    // of other colours neither help nor are taken.
    const struct {
        int deviceKey;  // 0 none, 1 blue, 2 yellow, 3 red
        int blue, yellow, red, master;
        bool used;
        int blueAfter, yellowAfter, redAfter, masterAfter;
        const char* hint;
    } rows[] = {
        {0, 0, 0, 0, 0, true, 0, 0, 0, 0, nullptr},
        {1, 1, 0, 0, 1, true, 0, 0, 0, 1, "Use"},
        {1, 0, 0, 0, 1, true, 0, 0, 0, 0, "Use"},
        {2, 0, 1, 0, 0, true, 0, 0, 0, 0, "Use"},
        {3, 1, 1, 0, 0, false, 1, 1, 0, 0, "Need Red Key"},
        {2, 0, 0, 2, 0, false, 0, 0, 2, 0, "Need Yellow Key"},
    };
    for (const auto& r : rows) {
        // The overrides set the key type and the target on the console's own component, so every
        // row uses the same template. The target only listens, which lets the test count what the
        // console sends.
        Level l(Json::array(
            {hero("Hero", 0,
                  {{"BlueKeys", r.blue},
                   {"YellowKeys", r.yellow},
                   {"RedKeys", r.red},
                   {"FullKeys", r.master}}),
             {{"name", "Target"}, {"components", Json::array({{{"type", "CampaignTestListener"}}})}},
             {{"template", "td/console"},
              {"name", "Console"},
              {"position", {0, 0, 0.8}},
              {"overrides",
               {{".#KvUsableDevice", {{"KeyType", r.deviceKey}, {"AffectedTarget", "Target"}}}}}}}));
        auto* device = l.at("Console").getComponent<game::KvUsableDevice>();
        KvTopDownCharInventory& inv = l.inv();
        if (r.hint) {
            EXPECT_EQ(l.at("Console/Highlight/Hint").getComponent<rs::TextMesh>()->text, r.hint);
        }
        // A use without a user must not start, even on a console that needs no key.
        device->Use(nullptr);
        EXPECT_FALSE(device->InUse);
        device->Use(&l.at("Hero"));
        // Checked straight after the call, because the key decides at once whether a use begins.
        // The message to the target is checked only after the wait.
        EXPECT_EQ(device->InUse, r.used) << r.deviceKey;
        l.te.seconds(1.2);
        EXPECT_EQ(l.listener("Target").setActive, r.used ? 1 : 0) << r.deviceKey;
        // The user is told to stop exactly once in both cases. A refused player must hear it too,
        // or they would be left in the use.
        EXPECT_EQ(l.listener("Hero").stopUse, 1) << r.deviceKey;
        EXPECT_EQ(inv.BlueKeys, r.blueAfter);
        EXPECT_EQ(inv.YellowKeys, r.yellowAfter);
        EXPECT_EQ(inv.RedKeys, r.redAfter);
        EXPECT_EQ(inv.FullKeys, r.masterAfter);
        // A spent key opens the console for good.
        if (r.used) {
            // With the key type cleared, the next use asks for no key.
            EXPECT_EQ(device->KeyType, game::KvUsableDevice::None);
        }
    }
}

TEST(Consoles, AUserWhoDiesOrADeviceSwitchedOffMidUseEndsTheUseWithNothingSent) {
    // The three ways are the user's death, the device being disabled and the user's entity being
    // destroyed. Each must free the console without the target hearing anything.
    for (int way = 0; way < 3; ++way) {
        Level l(Json::array(
            {hero("Hero", 0),
             {{"name", "Target"}, {"components", Json::array({{{"type", "CampaignTestListener"}}})}},
             {{"template", "td/console"},
              {"name", "Console"},
              {"position", {0, 0, 0.8}},
              {"overrides", {{".#KvUsableDevice", {{"AffectedTarget", "Target"}}}}}}}));
        auto* device = l.at("Console").getComponent<game::KvUsableDevice>();
        device->Use(&l.at("Hero"));
        // The use has begun but is not finished at this point, so whatever happens next interrupts
        // it.
        l.te.seconds(0.5);
        if (way == 0) l.inv().isDead = true;
        if (way == 1) device->IsEnabled = false;
        if (way == 2) l.e.destroy(l.at("Hero"));
        // With the half second before it, this makes 1.5 seconds. The key test above gives a full
        // use 1.2, so one that wrongly carried on would have reached the target by now.
        l.te.seconds(1);
        EXPECT_FALSE(device->InUse) << way;
        EXPECT_EQ(device->User.get(), nullptr) << way;
        EXPECT_EQ(l.listener("Target").setActive, 0) << way;
        // In the third case the hero and its listener no longer exist, so there is nobody left to
        // ask.
        if (way < 2) {
            EXPECT_EQ(l.listener("Hero").stopUse, 1) << way;
        }
    }
}

TEST(SpawnPoints, StayFullWhileAPlayerStandsThereAndFreeThemselvesWhenTheBodyGoes) {
    Level l(Json::array(
        {hero("Hero", 0),
         {{"name", "Spot"},
          {"position", {0, 0, 0}},
          {"components",
           Json::array(
               {{{"type", "BoxCollider"}, {"center", {0, 1, 0}}, {"size", {1, 2, 1}}, {"isTrigger", true}},
                {{"type", "KvSpawnPoint"}}})},
          {"children", Json::array({{{"name", "Marker"}}})}}}));
    auto* spot = l.at("Spot").getComponent<game::KvSpawnPoint>();
    // The marker child is switched off once the level runs, so the lookup by path does not return
    // it.
    EXPECT_FALSE(l.e.find("Spot/Marker"));
    EXPECT_TRUE(spot->isFull);
    // The hero does not move during these frames. The point has to stay full for as long as
    // somebody stands there, not just in the moment of entering.
    l.te.frames(30);
    EXPECT_TRUE(spot->isFull);
    // The body vanishes inside the trigger without walking out, and the point must still free
    // itself within two frames.
    l.e.destroy(l.at("Hero"));
    l.te.frames(2);
    EXPECT_FALSE(spot->isFull);
}

}  // namespace
