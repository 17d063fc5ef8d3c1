// What a kit bullet does to what it hits: the tag and team table, blasts, glass, decals, grenades.
#include <gtest/gtest.h>

#include "game/level/game_manager.h"
#include "kit_fixture.h"

namespace {

using kitrig::Json;
using kitrig::node;

// Logs are compared whole, so the order of these messages counts as much as their values: the
// shooter's team comes first and the damage last. 0.5 is the tempModFactor that shootAt() sets, 20
// is the damage of a gun whose BulletDamage no case changes.
const std::vector<std::string> kFullHit = {"PlayerTeam 1", "BulletPos", "ApplyTempMod 0.5", "ApplyDamage 20"};
const std::vector<std::string> kNothing = {};

// One row of the table: a target and a shot, then the exact log and marks they must leave.
// soldierFX comes last with a default, so rows that don't need it end at soldierTeam.
struct HitCase {
    const char* name;
    std::string tag;
    int shooterTeam;
    bool blood;
    std::vector<std::string> received;
    bool decal;       // left on the surface hit
    int soldierTeam;  // -1: no soldier AI on the target
    bool soldierFX = false;
};

// A soldier's AI on a target, switched off: the bullet only reads its team and effect.
Json soldier(int team, bool withFX) {
    Json ai = {{"type", "KvEnemyAI"}, {"enabled", false}, {"team", team}};
    if (withFX) ai["damageVFX"] = "template:kit/soldier_fx";
    return ai;
}

struct Hits : ::testing::Test {
    kitrig::Rig rig;
    // One shot of a soldier's rifle at a target 10 ahead; runs until the bullet has ended.
    kitrig::Recorder& shootAt(const Json& target, int team = 1, Json fields = Json::object()) {
        // Two layers of defaults: these stand over the ones in Rig::load(), and the caller's
        // fields stand over both. A fields entry named team would therefore win over the team
        // argument.
        Json f = {{"team", team}, {"tempModFactor", 0.5}};
        for (auto& [k, v] : fields.items()) f[k] = v;
        game::KvWeapon& w = rig.load(f, Json::array({target}));
        w.Shoot();
        rig.te.seconds(0.5);
        return rig.recorder(target["name"].get<std::string>());
    }
};

TEST_F(Hits, TagAndTeamTable) {
    const std::vector<HitCase> cases = {
        {"player, other team", "Player", 1, true, kFullHit, false, -1},
        {"player, without blood",
         "Player",
         1,
         false,
         {"PlayerTeam 1", "BulletPos", "ApplyTempMod 0.5", "ApplyDamageNoVFX 20"},
         false,
         -1},
        // A player's own bullet (a friendly fighter's, a player's kit gun) costs it nothing.
        {"player, own team", "Player", 0, true, kNothing, false, -1},
        {"soldier, other team", "Enemy", 1, true, kFullHit, false, 0},
        {"soldier, own team", "Enemy", 1, true, kNothing, false, 1},
        {"soldier, without blood",
         "Enemy",
         1,
         false,
         {"PlayerTeam 1", "BulletPos", "ApplyTempMod 0.5", "ApplyDamageNoVFX 20"},
         false,
         0},
        {"soldier with its own effect", "Enemy", 1, true, kFullHit, false, 0, true},
        {"soldier with its own effect, without blood",
         "Enemy",
         1,
         false,
         {"PlayerTeam 1", "BulletPos", "ApplyTempMod 0.5", "ApplyDamageNoVFX 20"},
         false,
         0,
         true},
        {"friendly fighter, other team", "AIPlayer", 1, true, kFullHit, false, 0},
        {"friendly fighter, own team", "AIPlayer", 0, true, kNothing, false, 0},
        // Tagged, but without the component the tag implies: nothing is received.
        {"soldier without its AI", "Enemy", 0, true, kNothing, false, -1},
        {"friendly without its AI", "AIPlayer", 1, true, kNothing, false, -1},
        {"prop without its actor", "Destroyable", 0, true, kNothing, true, -1},
        {"wall", "Untagged", 1, true, kNothing, true, -1},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Json components = Json::array();
        if (c.soldierTeam >= 0) components.push_back(soldier(c.soldierTeam, c.soldierFX));
        // Named Target1 because the rig's scene already has a Target, the point the gun aims at;
        // shootAt() finds the recorder by this name.
        kitrig::Recorder& target =
            shootAt(kitrig::wall("Target1", c.tag, 10, components), c.shooterTeam,
                    {{"BulletPrefab", c.blood ? "template:kit/bullet" : "template:kit/bullet_clean"}});
        EXPECT_EQ(target.log, c.received);
        // A soldier's own effect replaces the bullet's on a bloody hit; otherwise the bullet's
        // effect shows in every case.
        const bool own = c.soldierFX && c.blood && !c.received.empty();
        // Own effect with blood on another team's soldier: one SoldierFX, no Impact. The same
        // soldier hit by bullet_clean: c.blood is false, so no SoldierFX and one Impact.
        EXPECT_EQ(rig.count("SoldierFX"), own ? 1 : 0);
        EXPECT_EQ(rig.count("Impact"), own ? 0 : 1);
        EXPECT_EQ(rig.count("Decal"), c.decal ? 1 : 0);
        if (!c.received.empty()) {
            // A wall at z 10 is 0.5 deep, so its near face is at 10 - 0.25 = 9.75. The tolerance
            // lets the recorded position lie up to 2.1 before or behind that face.
            EXPECT_NEAR(target.lastPos.z, 9.75f, 2.1f) << "the bullet's own position";
        }
    }
}

TEST_F(Hits, ASoldiersOwnEffectIsForOneHitOnlyAndTheBulletsReturnsForItsNextFlight) {
    // The soldier is on team 0 and the gun on the rig's team 1, so the first shot counts as a hit.
    // The wall stands 5 behind, hidden from the gun until the soldier is gone.
    Json target = kitrig::wall("Soldier", "Enemy", 10, Json::array({soldier(0, true)}));
    game::KvWeapon& w =
        rig.load({{"Bullets", 1}}, Json::array({target, kitrig::wall("Wall", "Untagged", 15)}));
    w.Shoot();
    rig.te.seconds(1.1);  // hit, then reloaded
    EXPECT_EQ(rig.count("SoldierFX"), 1);
    EXPECT_EQ(rig.count("Impact"), 0);
    rig.e.destroyImmediate(*rig.e.find("Soldier"));
    w.Shoot();  // the same pooled bullet, now into the wall behind
    rig.te.seconds(0.5);
    EXPECT_EQ(rig.count("Impact"), 1);
}

TEST_F(Hits, AnEnemyBulletOnThePlayerCostsOneLifeWhereALevelIsPlayed) {
    Json gm = node("GM", Json::array({{{"type", "GameManager"}}}));
    game::KvWeapon& w =
        rig.load({{"BulletDamage", 80}}, Json::array({gm, kitrig::wall("Hero", "Player", 10)}));
    rig.frames(1);
    ASSERT_TRUE(game::GameManager::instance);
    const int lives = game::GameManager::instance->life;
    w.Shoot();
    rig.te.seconds(0.5);
    EXPECT_EQ(game::GameManager::instance->life, lives - 1) << "one life whatever the damage";
    EXPECT_EQ(rig.recorder("Hero").log.back(), "ApplyDamage 80");
}

TEST_F(Hits, GlassBreaksAndTakesItsDecalWhileTheImpactStays) {
    // A Ref reads as false once its entity is destroyed, which a plain pointer could not show.
    rs::Ref<rs::Entity> glass;
    game::KvWeapon& w = rig.load({}, Json::array({kitrig::wall("Pane", "Glass", 10)}));
    glass = rig.e.find("Pane");
    w.Shoot();
    rig.te.seconds(0.5);
    EXPECT_FALSE(glass);
    EXPECT_EQ(rig.count("Impact"), 1);
    EXPECT_EQ(rig.count("Decal"), 0);
}

TEST_F(Hits, DecalSitsOnTheSurfaceAsAChildOfWhatItMarks) {
    game::KvWeapon& w = rig.load({}, Json::array({kitrig::wall("Wall", "Untagged", 10)}));
    w.Shoot();
    rig.te.seconds(0.5);
    rs::Entity* wall = rig.e.find("Wall");
    ASSERT_EQ(wall->transform().childCount(), 1u);
    rs::Transform& decal = *wall->transform().child(0);
    // The wall's near face is at 9.75 and its normal points back at the gun, along -z, so the
    // decal lies at 9.74.
    EXPECT_NEAR(decal.position().z, 9.75f - 0.01f, 1e-4f) << "0.01 off the surface, along the normal";
    EXPECT_NEAR(decal.forward().z, -1, 1e-4f) << "looking along the hit normal";
}

TEST_F(Hits, RocketBlastsEveryoneOfTheOtherTeamAroundTheHitAndShakesTheCameraOnce) {
    kitrig::Rig& r = rig;
    // Registered before load(), which names the template in BulletPrefab. DamageRadius 3 reaches
    // targets beside the hit: from about (0, 1, 9.75) to (1.5, 1, 9) is about 1.68.
    r.content.templ("kit/rocket", R"({"name": "Rocket", "tag": "Bullets", "layer": "Bullets", "components": [
        {"type": "Rigidbody", "useGravity": false, "detectCollisions": false},
        {"type": "SphereCollider", "radius": 0.1},
        {"type": "KvBullet", "RadialDamage": true, "DamageRadius": 3}]})");
    Json crate =
        kitrig::wall("Crate", "Untagged", 11, Json::array({{{"type", "Rigidbody"}, {"useGravity", false}}}));
    crate["position"] = {1.5, 1, 9};
    // wall() appends its collider after the components it is given, so the crate's Rigidbody is 0
    // and the box is 1; the hero below has none of its own and its box is 0. The small size keeps
    // both clear of the flight path: at x 1.5 the box covers 1.25 to 1.75, while a 10 wide one
    // would cross x 0.
    crate["components"][1]["size"] = {0.5, 0.5, 0.5};
    Json hero = kitrig::wall("Hero", "Player", 11);
    hero["position"] = {-1.5, 1, 9};
    hero["components"][0]["size"] = {0.5, 0.5, 0.5};
    Json camera = node("PlayerCamera", Json::array({{{"type", "KitShakeProbe"}}}));
    game::KvWeapon& w = r.load({{"BulletPrefab", "template:kit/rocket"}, {"tempModFactor", 0.5}},
                               Json::array({kitrig::wall("Wall", "Untagged", 10), crate, hero, camera}));
    w.Shoot();
    r.te.seconds(0.5);
    // The player without an inventory is passed over by a blast, and so is an untagged crate:
    // no messages, no push.
    EXPECT_EQ(r.recorder("Hero").log, kNothing);
    EXPECT_EQ(r.recorder("Crate").log, kNothing);
    // An exact zero is possible because useGravity is off, so only a push could move the crate.
    EXPECT_EQ(r.e.find("Crate")->getComponent<rs::Rigidbody>()->velocity(), rs::Vec3(0));
    EXPECT_EQ(r.e.find("PlayerCamera")->getComponent<kitrig::ShakeProbe>()->log,
              (std::vector<std::string>{"Shake 1 0.2", "ExplosionShake 3 0.5"}))
        << "half the shot shake for a soldier's weapon, then one blast";
}

TEST_F(Hits, GlassInABlastIsPushedAndTakesTheMessagesWithoutATeam) {
    rig.content.templ("kit/rocket",
                      R"({"name": "Rocket", "tag": "Bullets", "layer": "Bullets", "components": [
        {"type": "Rigidbody", "useGravity": false, "detectCollisions": false},
        {"type": "SphereCollider", "radius": 0.1},
        {"type": "KvBullet", "RadialDamage": true, "DamageRadius": 3}]})");
    Json pane =
        kitrig::wall("Pane", "Glass", 11, Json::array({{{"type", "Rigidbody"}, {"useGravity", false}}}));
    pane["position"] = {1.5, 1, 9};
    pane["components"][1]["size"] = {0.5, 0.5, 0.5};
    game::KvWeapon& w = rig.load({{"BulletPrefab", "template:kit/rocket"}, {"tempModFactor", 0.5}},
                                 Json::array({kitrig::wall("Wall", "Untagged", 10), pane}));
    w.Shoot();
    rig.te.seconds(0.5);
    // Unlike a direct hit, the blast leaves the pane in the scene, so its recorder can still be
    // read here. The log has no PlayerTeam line.
    EXPECT_EQ(rig.recorder("Pane").log,
              (std::vector<std::string>{"BulletPos", "ApplyTempMod 0.5", "ApplyDamage 20"}));
    // The pane stands at x 1.5 and the rocket bursts near x 0, so away means towards +x.
    EXPECT_GT(rig.e.find("Pane")->getComponent<rs::Rigidbody>()->velocity().x, 0)
        << "pushed away from the blast";
}

TEST_F(Hits, ContactHitsCountOnlyWithPhysicsCollisions) {
    // A bullet moved by its body from its own forward axis (not the world's), hitting by contact.
    rig.content.templ("kit/slug", R"({"name": "Slug", "components": [
        {"type": "Rigidbody", "useGravity": false, "mass": 0.1, "collisionDetection": 1},
        {"type": "SphereCollider", "radius": 0.1},
        {"type": "KvBullet", "UsePhysicsToTranslate": true, "UsePhysicsCollisions": true,
         "DefaultImpactFX": "template:kit/impact"}]})");
    Json side = kitrig::wall("Side", "Player", 0);
    // The muzzle is at (0, 1, 0.5), so the shot runs along x at that height and depth. Turned 90
    // degrees about y, the wall shows the gun its broad side and its near face lies at x 9.75.
    side["position"] = {10, 1, 0.5};
    side["rotation"] = {0, 90, 0};
    // An AI gun aims 1.5 above its target: -0.5 + 1.5 = 1, the muzzle's height, so the slug flies
    // level.
    Json aim = node("SideAim", Json::array(), {{"position", {20, -0.5, 0.5}}});
    game::KvWeapon& w =
        rig.load({{"BulletPrefab", "template:kit/slug"}, {"AIEnemyTarget", "SideAim"}, {"BulletSpeed", 200}},
                 Json::array({side, aim}));
    w.Shoot();
    rig.te.seconds(1);
    EXPECT_EQ(rig.recorder("Side").log,
              (std::vector<std::string>{"PlayerTeam 1", "BulletPos", "ApplyTempMod 0", "ApplyDamage 20"}));
    EXPECT_EQ(rig.count("Impact"), 1);
}

struct GrenadeCase {
    const char* name;
    bool friendlyFire;
    int throwerTeam;
};

TEST_F(Hits, GrenadeExplodesOnItsTimerLeavesItsEffectAboveAndADecalBelowAndIsGone) {
    // Kinematic and without gravity, so it rests at the height it's placed at and the offsets
    // checked below are exact. explodeTimer is left out; the waits below put its default at
    // between 4.9 and 5.1 seconds.
    rig.content.templ("kit/grenade", R"({"name": "Grenade", "components": [
        {"type": "Rigidbody", "useGravity": false, "isKinematic": true},
        {"type": "SphereCollider", "radius": 0.1},
        {"type": "KvBullet", "isGrenade": true, "DefaultImpactFX": "template:kit/impact",
         "DefaultImpactDecal": "template:kit/decal", "DetachOnDie": ["Smoke"]}],
        "children": [{"name": "Smoke"}]})");
    rig.load();
    // Made directly, not fired by a weapon, so it belongs to no pool and is destroyed at its end;
    // the pooled case is the next test.
    rs::Entity& g =
        rig.e.instantiate(rig.e.scenes().templatePrototype("kit/grenade"), {3, 0.1f, 3}, rs::math::kIdentity);
    rs::Ref<rs::Entity> grenade = &g;
    rig.te.seconds(4.9);
    EXPECT_TRUE(grenade);
    rig.te.seconds(0.2);
    EXPECT_FALSE(grenade);
    rs::Entity* impact = nullptr;
    rs::Entity* decal = nullptr;
    rig.e.forEachEntity([&](rs::Entity& x) {
        if (x.name().rfind("Impact", 0) == 0) impact = &x;
        if (x.name().rfind("Decal", 0) == 0) decal = &x;
    });
    ASSERT_NE(impact, nullptr);
    ASSERT_NE(decal, nullptr);
    EXPECT_NEAR(impact->transform().position().y, 0.1f + 0.32f, 1e-4f);
    EXPECT_NEAR(decal->transform().position().y, 0.1f - 0.01f, 1e-4f) << "beneath it, looking down";
    EXPECT_EQ(decal->transform().parent(), nullptr);
    EXPECT_EQ(rig.count("Smoke"), 1) << "the smoke stays behind";
    rig.te.seconds(10.1);
    EXPECT_EQ(rig.count("Smoke"), 0);
}

TEST_F(Hits, APooledGrenadeGoesBackToItsSlotAndItsFuseStartsAgain) {
    rig.content.templ("kit/grenade", R"({"name": "Grenade", "components": [
        {"type": "Rigidbody", "useGravity": false},
        {"type": "SphereCollider", "radius": 0.1},
        {"type": "KvBullet", "isGrenade": true, "explodeTimer": 0.5, "DefaultImpactFX": "template:kit/impact"}]})");
    // With speed 0 and no gravity the grenade stays at the muzzle, so only its fuse can end it.
    // One bullet means the second shot must reuse the same entity.
    game::KvWeapon& w =
        rig.load({{"BulletPrefab", "template:kit/grenade"}, {"BulletSpeed", 0}, {"Bullets", 1}});
    rs::Entity& g = *w.GameBullets[0];
    w.Shoot();
    rig.te.seconds(0.6);
    // A pooled grenade is switched off, not destroyed, so the reference g stays valid for the
    // second shot.
    EXPECT_FALSE(g.destroyed());
    EXPECT_FALSE(g.activeSelf());
    EXPECT_EQ(rig.count("Impact"), 1);
    rig.te.seconds(1.1);  // reloaded
    w.Shoot();
    EXPECT_TRUE(g.activeSelf());
    EXPECT_TRUE(g.getComponent<rs::Collider>()->enabled());
    // Checked before a frame runs: the first flight used up the fuse, so a full 0.5 shows that it
    // was set again.
    EXPECT_FLOAT_EQ(g.getComponent<game::KvBullet>()->explodeTimer, 0.5f);
    rig.te.seconds(0.6);
    EXPECT_EQ(rig.count("Impact"), 2);
}

}  // namespace
