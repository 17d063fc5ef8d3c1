// The inventory's weapons and items: slot operations (taking, replacing, switching, cycling),
// initial weapons missing from the list, the grenade throw force and count, the compass, and the
// device and pickup in reach.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "game/kitweapons/kv_weapon.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "game/topdown/kv_top_down_links.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/rendering/rendering.h"
#include "support/test_engine.h"

namespace itemstest {

// A device in reach: usable until told otherwise; it records its users.
class Device : public rs::Component, public game::KvUsableLink {
public:
    bool usable = true;
    int uses = 0;
    bool UsableNow() const override { return usable; }
    std::string UseTrigger() const override { return "Use"; }
    void UseBy(rs::Entity&) override { ++uses; }
};
RS_COMPONENT(Device, "TestUsableDevice") {}

}  // namespace itemstest

namespace {

using game::KvTopDownCharInventory;
using Json = nlohmann::json;

// Weapon list entries: 0 pistol, 1 rifle, 2 minigun, 3 rocket launcher, 4 melee, 5 laser.
struct Carrier {
    rstest::TestEngine te;
    rs::Engine& e = te.engine();
    explicit Carrier(Json fields = Json::object(), Json extra = Json::array()) {
        Json inv = {{"type", "KvTopDownCharInventory"},
                    {"WeaponListObject", "asset:kit_weapon_list"},
                    {"WeaponR", "Hero/Hand"},
                    {"WeaponL", "Hero/Off"},
                    {"AimTarget", "Aim"}};
        for (auto& [k, v] : fields.items()) inv[k] = v;
        Json entities = Json::array(
            {{{"name", "Hero"},
              {"tag", "Player"},
              {"components",
               Json::array({{{"type", "CapsuleCollider"}, {"center", {0, 0.9, 0}}, {"height", 1.8}},
                            {{"type", "Rigidbody"}, {"isKinematic", true}},
                            inv})},
              {"children",
               Json::array({{{"name", "Hand"}, {"position", {0.2, 1.2, 0.4}}}, {{"name", "Off"}}})}},
             {{"name", "Aim"}, {"position", {0, 0, 20}}}});
        for (auto& x : extra) entities.push_back(x);
        te.loadScene(Json{{"entities", entities}}.dump());
        te.frames(1);
    }
    KvTopDownCharInventory& inv() { return *e.find("Hero")->getComponent<KvTopDownCharInventory>(); }
    std::string held(int slot) {
        rs::Entity* w = inv().Weapon[static_cast<size_t>(slot)].get();
        return w ? w->name() : "";
    }
};

TEST(WeaponSlots, TakingFillsTheFirstEmptySlotAndAFullHandReplacesTheActiveWeapon) {
    Carrier c;
    KvTopDownCharInventory& inv = c.inv();
    ASSERT_EQ(inv.Weapon.size(), 2u);
    const struct {
        int take;
        int activeAfter;
        const char* slot0;
        const char* slot1;
        std::vector<int> types;
    } steps[] = {
        {1, 0, "Player_Rifle", "", {1, 0}},
        // Slot 0 full, slot 1 empty: the new weapon fills slot 1 and is switched to; the type goes
        // to slot 1, slot 0 keeps its own.
        {0, 1, "Player_Rifle", "Player_Pistol", {1, 0}},
        // Both full: the active weapon (the pistol) is replaced, the other kept.
        {2, 1, "Player_Rifle", "Player_Minigun", {1, 2}},
    };
    for (const auto& s : steps) {
        inv.PickupWeapon(s.take);
        c.te.frames(1);
        EXPECT_EQ(inv.ActiveWeapon, s.activeAfter) << s.take;
        EXPECT_EQ(c.held(0), s.slot0) << s.take;
        EXPECT_EQ(c.held(1), s.slot1) << s.take;
        EXPECT_EQ(inv.actualWeaponTypes, s.types) << s.take;
        // Only the active weapon is out, aimed at the aim target, owned by the character.
        const game::KvWeapon* kv = inv.activeWeapon();
        ASSERT_NE(kv, nullptr);
        EXPECT_TRUE(kv->entity().activeSelf());
        EXPECT_EQ(kv->ShootTarget.get(), c.e.find("Aim"));
        EXPECT_EQ(kv->Player.get(), c.e.find("Hero"));
        EXPECT_EQ(inv.FireRateTimer, kv->FireRate);
    }
    EXPECT_FALSE(inv.Weapon[0]->activeSelf());
    EXPECT_EQ(c.e.find("Hero/Hand")->transform().childCount(), 2u) << "the replaced pistol is gone";
    // Out-of-range indices take nothing.
    inv.PickupWeapon(-1);
    inv.PickupWeapon(99);
    EXPECT_EQ(c.held(1), "Player_Minigun");
}

TEST(WeaponSlots, CyclingAlternatesBetweenCarriedWeaponsAndStaysOnALoneOne) {
    Carrier c;
    KvTopDownCharInventory& inv = c.inv();
    inv.ChangeWeapon();
    EXPECT_EQ(inv.ActiveWeapon, 0) << "nothing carried: no cycling";
    inv.PickupWeapon(1);
    for (int i = 0; i < 3; ++i) {
        inv.ChangeWeapon();
        EXPECT_EQ(inv.ActiveWeapon, 0);
    }
    inv.PickupWeapon(0);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        inv.ChangeWeapon();
        seen.push_back(inv.ActiveWeapon);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 0, 1}));
    // Switching to an empty slot records the time only.
    inv.ChangeToWeapon(5);
    EXPECT_EQ(inv.ActiveWeapon, 1);
}

TEST(WeaponSlots, AnInitialWeaponMissingFromTheListIsSkippedWithALine) {
    Carrier c(Json{{"InitialWeapons", {"template:enemy/heavy_gun", "template:kit/weapons/laser"}}});
    KvTopDownCharInventory& inv = c.inv();
    EXPECT_EQ(c.held(0), "Player_Laser");
    EXPECT_EQ(inv.actualWeaponTypes[0], 5);
    bool said = false;
    for (const auto& l : c.e.log().lines())
        said = said || l.text.find("is not in the weapon list") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST(Grenades, TheThrowForceGrowsWithTheAimDistanceUpToTheLimitAndTheCountIsCapped) {
    Carrier c(Json{{"grenadesPrefab", "template:td/grenade"}, {"grenadesCount", 2}, {"maxGrenades", 10}});
    KvTopDownCharInventory& inv = c.inv();
    rs::Entity* aim = c.e.find("Aim");
    // Forward +z: the forward part is speed * 25, the upward 2000, both times distance / 20.
    aim->transform().setPosition({0, 0, 10});
    const rs::Vec3 at10 = inv.grenadeForce(2);
    aim->transform().setPosition({0, 0, 20});
    const rs::Vec3 at20 = inv.grenadeForce(2);
    aim->transform().setPosition({0, 0, 40});
    const rs::Vec3 at40 = inv.grenadeForce(2);
    EXPECT_NEAR(at20.z, 50, 1e-3f);
    EXPECT_NEAR(at40.z, 2 * at20.z, 1e-3f);
    EXPECT_NEAR(at10.y, 1000, 1e-2f);
    EXPECT_NEAR(at20.y, 1700, 1e-3f) << "2000 is over the limit of 100 x 17";
    EXPECT_NEAR(at40.y, 1700, 1e-3f);
    inv.ThrowG();
    inv.ThrowG();
    EXPECT_EQ(inv.grenadesCount, 0);
    inv.ThrowG();
    EXPECT_EQ(inv.grenadesCount, 0) << "no grenade left: no throw";
    c.te.frames(1);
    EXPECT_EQ(static_cast<int>(c.e.findObjectsOfType<rs::Rigidbody>().size()), 1 + 2);
    inv.LoadGrenades(7);
    inv.LoadGrenades(7);
    EXPECT_EQ(inv.grenadesCount, 10);
    // Without a grenade template nothing is thrown either.
    inv.grenadesPrefab = nullptr;
    inv.ThrowG();
    EXPECT_EQ(inv.grenadesCount, 10);
}

TEST(Compass, ShowsTheRoundedDistanceAndLetsGoOfItsTargetAtTwoUnits) {
    Json extra = Json::array(
        {{{"name", "Goal"}, {"position", {0, 0, 7.6}}},
         {{"name", "Compass"},
          {"active", false},
          {"children",
           Json::array({{{"name", "Distance"}, {"components", Json::array({{{"type", "TextMesh"}}})}}})}}});
    Carrier c(Json{{"Compass", "Compass"}, {"CompassDistance", "Compass/Distance#TextMesh"}}, extra);
    KvTopDownCharInventory& inv = c.inv();
    rs::Entity* goal = c.e.find("Goal");
    inv.ActivateCompass(goal);
    c.te.frames(1);
    EXPECT_TRUE(c.e.find("Compass")->activeSelf());
    EXPECT_EQ(inv.CompassDistance->text, "8 Mts");
    for (float z : {2.01f, 2.0f}) {
        goal->transform().setPosition({0, 0, z});
        c.te.frames(1);
    }
    EXPECT_EQ(inv.CompassTarget.get(), nullptr);
    EXPECT_EQ(inv.CompassDistance->text, "2 Mts");
}

TEST(InReach, OnlyTheHeldDeviceLeavingLetsGoAndAUseWithoutItsEndTimesOut) {
    auto device = [](const std::string& name, float x) {
        return Json{{"name", name},
                    {"tag", "Usable"},
                    {"position", {x, 0, 0}},
                    {"components",
                     Json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {1.5, 2, 1.5}}},
                                  {{"type", "TestUsableDevice"}}})}};
    };
    Carrier c(Json::object(), Json::array({device("DeviceA", 0.5f), device("DeviceB", 6)}));
    KvTopDownCharInventory& inv = c.inv();
    c.te.frames(3);
    ASSERT_EQ(inv.UsableObject.get(), c.e.find("DeviceA"));
    // Another device passes through and leaves: the held one stays.
    rs::Entity* b = c.e.find("DeviceB");
    b->transform().setPosition({0, 0, 0.6f});
    c.te.frames(3);
    b->transform().setPosition({8, 0, 0});
    c.te.frames(3);
    EXPECT_EQ(inv.UsableObject.get(), c.e.find("DeviceA"));
    // A use whose end never comes is called off, so the character is not frozen for good.
    inv.StartUsingGeneric("Use");
    EXPECT_TRUE(inv.UsingObject);
    c.te.seconds(KvTopDownCharInventory::kUseTimeout - 0.5);
    EXPECT_TRUE(inv.UsingObject);
    c.te.seconds(1);
    EXPECT_FALSE(inv.UsingObject);
    // A device switched off in the middle of its use ends the use.
    inv.StartUsingGeneric("Use");
    c.te.frames(1);
    EXPECT_TRUE(inv.UsingObject);
    rs::Entity* a = c.e.find("DeviceA");
    a->setActive(false);
    c.te.frames(1);
    EXPECT_FALSE(inv.UsingObject);
    EXPECT_EQ(inv.UsableObject.get(), nullptr);
    a->setActive(true);
    c.te.frames(3);
    EXPECT_EQ(inv.UsableObject.get(), a);
    // The held device leaving lets go of it.
    a->transform().setPosition({9, 0, 9});
    c.te.frames(3);
    EXPECT_EQ(inv.UsableObject.get(), nullptr);
}

}  // namespace
