// The character inventory: its set-up with and without a top-down controller, the health bar,
// hits and the explosive threshold, friendly fire, temperature, and death (the messages it sends,
// the level it ends, the HUD it removes and the one it must leave alone).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/common/messages.h"
#include "game/common/settings_keys.h"
#include "game/enemy/kv_character_ragdoll.h"
#include "game/topdown/kv_char_controller_link.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "support/test_engine.h"

namespace invtest {

// A stand-in for the top-down controller.
class FakeController : public rs::Component, public game::KvCharControllerLink {
public:
    // The fields keep what the inventory passes through the link, so a test can read it back. The
    // overrides with empty bodies accept the call and do nothing.
    int number = 1;
    bool dead = false;
    float speedModifier = 1;
    rs::Ref<rs::Entity> camera;
    int PlayerNumber() const override { return number; }
    bool SinglePlayerMode() const override { return false; }
    void LoadPlayerInfo() override {}
    void CreatePlayerInfo() override {}
    void SetDead() override { dead = true; }
    void SetMoveSpeedSpecialModifier(float f) override { speedModifier = f; }
    rs::Renderer* SelectionRing() const override { return nullptr; }
    // Gives null as long as no camera has been set.
    rs::Entity* PlayerCamera() const override { return camera.get(); }
    bool PlayerColor(int, rs::Color&) const override { return false; }
};
// The quoted name is the "type" used in scene text; Character adds the controller by it.
RS_COMPONENT(FakeController, "TestFakeController") {
    t.field("number", &FakeController::number);
    t.field("camera", &FakeController::camera);
}

// Records what a character's death tells its parents.
class Parent : public rs::Component {
public:
    // Entries stay in order of arrival, and the tests compare the whole list, so PlayerDied must
    // come before NewFrag.
    std::vector<std::string> log;
    void PlayerDied(int n) { log.push_back("PlayerDied " + std::to_string(n)); }
    void NewFrag(int team) { log.push_back("NewFrag " + std::to_string(team)); }
};
// This component sits on Setup, the parent of Hero, so a message is logged only if the inventory
// sends it up the hierarchy.
RS_COMPONENT(Parent, "TestInventoryParent") {
    t.message(game::msg::PlayerDied, &Parent::PlayerDied);
    t.message(game::msg::NewFrag, &Parent::NewFrag);
}

}  // namespace invtest

namespace {

using game::KvTopDownCharInventory;
// Test scenes are written with the JSON library directly; the engine reads them as text.
using Json = nlohmann::json;

const rs::MessageId kTeam("PlayerTeam"), kBulletPos("BulletPos"), kDamage("ApplyDamage"),
    kDamageNoVFX("ApplyDamageNoVFX");

Json image(const std::string& name, Json children = Json::array()) {
    return {{"name", name},
            {"components", Json::array({{{"type", "RectTransform"}}, {{"type", "Image"}}})},
            {"children", children}};
}

// Each Character has an engine of its own, so tests that build one per table row start again with
// full health and an empty log.
struct Character {
    rstest::TestEngine te;
    // Must stay below te: members are initialised in the order of declaration, and this reference
    // is taken from te.
    rs::Engine& e = te.engine();

    // A character under a recording parent, with optional fields, controller and extra entities.
    explicit Character(Json fields = Json::object(), bool controller = false, Json extra = Json::array()) {
        Json inv = {{"type", "KvTopDownCharInventory"}};
        // The fields are laid over the component's JSON, so a test names only those it changes.
        // The rest keep their defaults.
        for (auto& [k, v] : fields.items()) inv[k] = v;
        Json comps = Json::array({{{"type", "CapsuleCollider"}, {"center", {0, 0.9, 0}}, {"height", 1.8}},
                                  {{"type", "Rigidbody"}, {"isKinematic", true}},
                                  inv});
        // The controller is listed after the inventory, so the inventory has to find a component
        // that stands behind it.
        if (controller) comps.push_back({{"type", "TestFakeController"}});
        Json hero = {
            {"name", "Hero"},
            {"tag", "Player"},
            {"position", {2, 5, 0}},
            {"components", comps},
            {"children", Json::array({{{"name", "OwnHUD"},
                                       {"tag", "Canvas"},
                                       {"components", Json::array({{{"type", "Canvas"}}})},
                                       {"children", Json::array({image("Overlay"), image("Bar")})}}})}};
        Json entities = Json::array({{{"name", "Setup"},
                                      {"components", Json::array({{{"type", "TestInventoryParent"}}})},
                                      {"children", {hero}}}});
        for (auto& x : extra) entities.push_back(x);
        te.loadScene(Json{{"entities", entities}}.dump());
        // One frame completes the set-up before a test looks at anything. It also detaches OwnHUD,
        // so afterwards the path is OwnHUD/Bar, while the fields in the scene text still use
        // Setup/Hero/OwnHUD/Bar.
        te.frames(1);
    }
    // Dereferences without a check, so it must not be called once Hero has been destroyed. told()
    // goes through Setup and still works then.
    KvTopDownCharInventory& inv() { return *e.find("Setup/Hero")->getComponent<KvTopDownCharInventory>(); }
    std::vector<std::string>& told() { return e.find("Setup")->getComponent<invtest::Parent>()->log; }
    void hit(int damage, int team = 1, bool blood = true) {
        rs::Entity& hero = inv().entity();
        // The team goes ahead of the damage because the damage message carries only an amount, and
        // a killing hit reports its team to the parents straight away.
        hero.sendMessage(kTeam, team);
        hero.sendMessage(kBulletPos, rs::Vec3(2, 6.2f, 4));
        hero.sendMessage(blood ? kDamage : kDamageNoVFX, damage);
    }
};

TEST(InventorySetUp, WithoutAControllerTheCharacterIsPlayerOneAndEveryStepIsDone) {
    // 80 differs from the default of 100, so the check on ActualHealth shows that it is filled
    // from Health.
    Character c(Json{{"Health", 80},
                     {"frozenVFX", "template:kit/laser_hit"},
                     {"burningVFX", "template:kit/muzzle_flash"}});
    KvTopDownCharInventory& inv = c.inv();
    EXPECT_EQ(inv.controller(), nullptr);
    EXPECT_EQ(inv.playerNumber(), 1);
    EXPECT_EQ(inv.ActualHealth, 80);
    EXPECT_FALSE(inv.Armed);
    rs::Entity* noise = c.e.find("Setup/Hero/Player Noise Trigger");
    ASSERT_NE(noise, nullptr);
    EXPECT_TRUE(noise->compareTag("Noise"));
    EXPECT_TRUE(noise->getComponent<rs::SphereCollider>()->isTrigger());
    // Hero stands at height 5 and the noise trigger is centred one unit above that.
    EXPECT_NEAR(noise->transform().position().y, 6, 1e-5f);
    EXPECT_NE(inv.getComponent<game::KvCharacterRagdoll>(), nullptr);
    // The own HUD leaves the character; the effects made at set-up are off at a neutral
    // temperature from the first frame.
    ASSERT_EQ(inv.Canvases.size(), 1u);
    EXPECT_EQ(inv.Canvases[0]->transform().parent(), nullptr);
    EXPECT_FALSE(inv.actualFrozenVFX->activeSelf());
    EXPECT_FALSE(inv.actualBurningVFX->activeSelf());
}

TEST(InventorySetUp, AControllerGivesThePlayerNumberAndTheSpeedOfSlowingTraps) {
    Character c(Json::object(), true);
    KvTopDownCharInventory& inv = c.inv();
    ASSERT_NE(inv.controller(), nullptr);
    // The call goes to the inventory, which passes the factor on through KvCharControllerLink,
    // where the controller records it.
    inv.SetNewSpeed(0.4f);
    EXPECT_EQ(inv.getComponent<invtest::FakeController>()->speedModifier, 0.4f);
}

// Any health left shows at least a tenth of the bar: 5 of 100 would be 0.05 and is raised to 0.1.
// Zero and below give 0, and 150 is capped at 1.
TEST(InventoryHealth, TheBarIsEmptyOnlyWithNoHealthLeft) {
    Character c(Json{{"HUDHealthBar", "Setup/Hero/OwnHUD/Bar"}});
    KvTopDownCharInventory& inv = c.inv();
    rs::Transform& bar = c.e.find("OwnHUD/Bar")->transform();
    const struct {
        int health;
        float scale;
    } rows[] = {{100, 1}, {50, 0.5f}, {5, 0.1f}, {1, 0.1f}, {0, 0}, {-7, 0}, {150, 1}};
    for (auto r : rows) {
        inv.SetHealth(r.health);
        EXPECT_FLOAT_EQ(bar.localScale().x, r.scale) << r.health;
        EXPECT_EQ(bar.localScale().y, 1);
    }
    inv.Health = 0;  // a designer's 0 divides nothing
    // With a maximum of 0, any health left counts as a full bar.
    inv.SetHealth(3);
    EXPECT_FLOAT_EQ(bar.localScale().x, 1);
}

// Only the hit that kills is measured, and 50 is already enough: 50 then 50 is explosive, 51 then
// 49 is not. In the last row the 90 leaves 10 health, so the 10 decides.
TEST(InventoryHits, TheKillingHitsSizeDecidesAnExplosiveDeath) {
    const struct {
        const char* name;
        std::vector<int> hits;
        bool explosive;
    } rows[] = {
        {"50 kills", {50, 50}, true},
        {"49 kills", {51, 49}, false},
        {"a big hit that does not kill", {90, 10}, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Character c;
        // No frame runs between the hits or before the checks, so death has to be settled while
        // the damage message is handled.
        for (int d : r.hits) c.hit(d);
        // Reading the inventory after an explosive death works here because a character without a
        // controller keeps its entity.
        EXPECT_TRUE(c.inv().isDead);
        EXPECT_EQ(c.inv().explosiveDeath, r.explosive);
    }
}

TEST(InventoryHits, OneShotHealthDiesOfAnyHitAndAHitOnTheDeadChangesNothing) {
    Character c(Json{{"oneShotHealth", true}});
    c.hit(1);
    EXPECT_TRUE(c.inv().isDead);
    EXPECT_EQ(c.told(), (std::vector<std::string>{"PlayerDied 1", "NewFrag 1"}));
    // 60 is above the explosive threshold, yet it must not add a second pair of messages.
    c.hit(60);
    EXPECT_EQ(c.told().size(), 2u) << "a character dies once";
}

// The complement of team 2 is ~2 = -(2 + 1) = -3, and even team 0 would give a negative number,
// -1. A frag by one's own side can therefore not be mistaken for one by a team numbered from 0 up.
TEST(InventoryHits, FriendlyFireIsReportedAsTheComplementOfTheOwnTeam) {
    Character c(Json{{"team", 2}});
    c.hit(60, 2);
    // The first hit leaves 40 health, so the attacking team is stored on a wound already and not
    // only on death. Friendly fire does hurt: the second 60 kills.
    EXPECT_EQ(c.inv().enemyTeam, -3);
    c.hit(60, 2);
    EXPECT_EQ(c.told(), (std::vector<std::string>{"PlayerDied 1", "NewFrag -3"}));
}

TEST(InventoryTemperature, TicksTintsAndEffectsFollowTheTemperature) {
    const struct {
        const char* name;
        float change;
        int ticks;  // in 3.5 s
    } rows[] = {{"frozen", -0.5f, 3}, {"burning", 0.5f, 3}, {"stops at 0", -9, 3}, {"neutral", 0, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Character c(
            Json{{"frozenVFX", "template:kit/laser_hit"}, {"burningVFX", "template:kit/muzzle_flash"}});
        KvTopDownCharInventory& inv = c.inv();
        // The change is relative, so -9 would go far below zero. The temperature stops at 0 and
        // the character counts as frozen.
        inv.ApplyTempMod(r.change);
        c.te.seconds(3.5);
        EXPECT_EQ(inv.ActualHealth, 100 - 5 * r.ticks);
        EXPECT_GE(inv.temperature, 0);
        // The expected state comes from the temperature itself. At exactly 1 both comparisons are
        // false, so both effects must be off.
        EXPECT_EQ(inv.actualFrozenVFX->activeSelf(), inv.temperature < 1);
        EXPECT_EQ(inv.actualBurningVFX->activeSelf(), inv.temperature > 1);
    }
}

TEST(InventoryDeath, ATemperatureDeathStillTellsTheParentsButLeavesNoEffect) {
    Character c(Json{{"deathVFX", "template:kit/blast"}});
    KvTopDownCharInventory& inv = c.inv();
    // 5 health is what one tick takes, so the first tick kills. The 1.2 seconds below leave room
    // for that tick but not for a second.
    inv.SetHealth(5);
    inv.ApplyTempMod(0.5f);
    c.te.seconds(1.2);
    EXPECT_TRUE(inv.isDead);
    // No PlayerTeam message was sent in this test, yet the frag is still reported, for team 1.
    EXPECT_EQ(c.told(), (std::vector<std::string>{"PlayerDied 1", "NewFrag 1"}));
    EXPECT_FALSE(inv.actualDeathVFX->activeSelf());
    // Hero was loaded with the tag Player. Losing it means a search by that tag no longer finds
    // the dead character.
    EXPECT_TRUE(inv.entity().compareTag("Untagged"));
}

TEST(InventoryDeath, TheDeathEffectLiesOnTheCharactersOwnFloor) {
    Character c(Json{{"deathVFX", "template:kit/blast"}});
    c.hit(100);
    EXPECT_TRUE(c.inv().actualDeathVFX->activeSelf());
    // The height is taken from the character, 5 + 0.05. An effect placed on a floor at zero would
    // lie at 0.05.
    EXPECT_NEAR(c.inv().actualDeathVFX->transform().position().y, 5.05f, 1e-4f);
}

// Mended: a helicopter level's damage overlay sits on the level's HUD, which the inventory's
// HUD removal took down with the player, and the set-up detached every "Canvas" in the scene.
TEST(InventoryDeath, OnlyTheCharactersOwnHUDIsRemoved) {
    // Has the same tag as the character's own HUD but stands at the root of the scene, so the tag
    // alone cannot tell the two apart.
    Json levelHud = {
        {"name", "LevelHUD"},
        {"tag", "Canvas"},
        {"components", Json::array({{{"type", "Canvas"}}})},
        {"children", Json::array({image("Veil"), image("Panel", Json::array({image("Picture")}))})}};
    // Menu is tagged Canvas under a parent that is not the character. If set-up detached it, the
    // path Holder/Menu would find nothing.
    Json holder = {{"name", "Holder"}, {"children", Json::array({{{"name", "Menu"}, {"tag", "Canvas"}}})}};
    for (bool own : {true, false}) {
        SCOPED_TRACE(own ? "own HUD" : "the level's HUD");
        // The two cases differ only in where the HUD fields point: into the character's own canvas
        // or into the level's.
        Json fields = own ? Json{{"HUDDamageFullScreen", "Setup/Hero/OwnHUD/Overlay"}}
                          : Json{{"HUDDamageFullScreen", "LevelHUD/Veil"},
                                 {"HUDWeaponPicture", "LevelHUD/Panel/Picture"}};
        Character c(fields, false, Json::array({levelHud, holder}));
        EXPECT_NE(c.e.find("Holder/Menu"), nullptr) << "another entity's canvas stays where it is";
        c.hit(100);
        // Lets the removals take effect before the scene is searched.
        c.te.frames(1);
        EXPECT_NE(c.e.find("LevelHUD"), nullptr);
        EXPECT_NE(c.e.find("LevelHUD/Panel"), nullptr);
        // The own HUD goes only when the fields point into it. With fields on the level's HUD,
        // both canvases stay.
        EXPECT_EQ(c.e.find("OwnHUD") == nullptr, own);
    }
}

// Mended: the explosive death destroys the character's entity, which for a helicopter level's
// player is the rig that carries the level's camera.
TEST(InventoryDeath, OnlyACharacterWithAControllerBlowsApart) {
    for (bool controller : {false, true}) {
        SCOPED_TRACE(controller ? "top-down character" : "helicopter level's player");
        Character c(Json{{"explosiveDeathVFX", "template:enemy/exploded_body"}}, controller);
        // The reference is taken before the hit, because with a controller Hero is destroyed and
        // inv() can no longer be used.
        rs::Ref<rs::Entity> body = c.inv().actualExplosiveDeathVFX;
        // 100 kills in one hit and is above the explosive threshold, so the two cases differ by
        // the controller alone.
        c.hit(100);
        c.te.frames(1);
        EXPECT_EQ(c.e.find("Setup/Hero") == nullptr, controller);
        // The exploded body is made at set-up and switched on only for the character that blows
        // apart.
        EXPECT_EQ(body->activeSelf(), controller);
        EXPECT_EQ(c.told(), (std::vector<std::string>{"PlayerDied 1", "NewFrag 1"}));
    }
}

TEST(InventoryDeath, TheDeathEndsAHelicopterLevel) {
    rstest::TestEngine te;
    rs::Engine& e = te.engine();
    // Set before the scene is loaded, so that the level is already chosen when the scene starts.
    e.settings().setInt(game::keys::Level, 1);
    std::string error;
    ASSERT_TRUE(e.scenes().loadNow("Game", &error)) << error;
    te.frames(2);
    // The player must be looked up while alive, since death takes the tag away.
    rs::Entity* hero = e.findWithTag("Player");
    ASSERT_NE(hero, nullptr);
    auto* inv = hero->getComponent<KvTopDownCharInventory>();
    ASSERT_NE(inv, nullptr) << "every character carries the inventory";
    EXPECT_EQ(inv->team, 0);
    EXPECT_EQ(inv->ActualHealth, inv->Health);
    // The damage is the level's own Health value. As ActualHealth was just shown to equal it, one
    // hit kills whatever the level sets.
    hero->sendMessage(kDamageNoVFX, inv->Health);
    te.frames(1);
    EXPECT_EQ(e.scenes().activeName(), "GameOver");
}

}  // namespace
