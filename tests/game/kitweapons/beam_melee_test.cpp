// Laser beams, melee strikes and a player's auto-aim.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "game/enemy/kv_enemy_ai.h"
#include "game/kitweapons/kv_weapon_laser_beam.h"
#include "kit_fixture.h"

namespace {

using kitrig::Json;
using kitrig::node;

// The AI component is disabled, so the soldier never acts on its own and serves only as a team, a
// state and an effect for the weapon to look at.
Json soldier(int team, bool withFX = false, bool dead = false) {
    Json ai = {{"type", "KvEnemyAI"}, {"enabled", false}, {"team", team}};
    if (withFX) ai["damageVFX"] = "template:kit/soldier_fx";
    if (dead) ai["actualState"] = 6;
    return ai;
}

// Settings of a beam weapon. The caller's fields are laid over them, so a test changes only what
// it is about.
Json laser(Json fields = Json::object()) {
    Json f = {{"Type", 5},
              {"laserBeamPrefab", "template:kit/beam"},
              {"laserHitVFX", "template:kit/beam_hit"},
              {"laserLiveTime", 0.5},
              {"tempModFactor", -0.25}};
    for (auto& [k, v] : fields.items()) f[k] = v;
    return f;
}

// Shortcuts into the weapon's pools. Beam i and impact effect i belong together, and the index
// must be below the number of beams the weapon built.
struct BeamsAndMelee : ::testing::Test {
    kitrig::Rig rig;
    rs::Entity& beam(int i = 0) { return *rig.weapon().actualBeams[static_cast<size_t>(i)]; }
    rs::Entity& beamHit(int i = 0) { return *rig.weapon().actualLaserHits[static_cast<size_t>(i)]; }
    rs::LineRenderer& line(int i = 0) { return *beam(i).getComponent<rs::LineRenderer>(); }
};

// received is the exact list of messages the target hears, empty when it is spared. impactShown
// tells whether the weapon's own impact effect appears.
struct BeamCase {
    const char* name;
    std::string tag;
    int soldierTeam;  // -1: no AI
    bool fx, blood;
    std::vector<std::string> received;
    bool impactShown;
};

TEST_F(BeamsAndMelee, BeamHitsByTagAndTeamAtTheHitPoint) {
    // The order counts: the shooter's team and the hit position arrive before the damage, so they
    // are known to the target when the damage comes.
    const std::vector<std::string> full = {"PlayerTeam 1", "BulletPos", "ApplyTempMod -0.25",
                                           "ApplyDamage 20"};
    const std::vector<BeamCase> cases = {
        {"soldier, other team", "Enemy", 0, false, true, full, true},
        {"soldier with its own effect", "Enemy", 0, true, true, full, false},
        {"soldier, without blood",
         "Enemy",
         0,
         true,
         false,
         {"PlayerTeam 1", "BulletPos", "ApplyTempMod -0.25", "ApplyDamageNoVFX 20"},
         true},
        {"soldier, own team", "Enemy", 1, false, true, {}, true},
        {"friendly fighter", "AIPlayer", 0, false, true, full, true},
        {"player without an inventory", "Player", -1, false, true, {}, true},
        {"prop without its actor", "Destroyable", -1, false, true, {}, true},
        {"wall", "Untagged", -1, false, true, {}, true},
    };
    for (const BeamCase& c : cases) {
        SCOPED_TRACE(c.name);
        Json components = Json::array();
        // With -1 the target carries its tag but no AI component, which is how the player, prop
        // and wall rows are built.
        if (c.soldierTeam >= 0) components.push_back(soldier(c.soldierTeam, c.fx));
        game::KvWeapon& w = rig.load(laser({{"generatesBloodDamage", c.blood}}),
                                     Json::array({kitrig::wall("T", c.tag, 10, components)}));
        w.Shoot();
        kitrig::Recorder& target = rig.recorder("T");
        EXPECT_EQ(target.log, c.received);
        if (!c.received.empty()) {
            EXPECT_NEAR(target.lastPos.z, 9.75f, 1e-4f) << "the hit point";
        }
        // The soldier's own effect needs three things at once: a template, blood allowed and a hit
        // that counted. Where it appears, the weapon's impact effect is held back.
        EXPECT_EQ(rig.count("SoldierFX"), c.fx && c.blood && !c.received.empty() ? 1 : 0);
        EXPECT_EQ(beamHit().activeSelf(), c.impactShown);
        if (c.impactShown) {
            EXPECT_NEAR(beamHit().transform().position().z, 9.75f, 1e-4f);
            EXPECT_NEAR(beamHit().transform().forward().z, -1, 1e-4f) << "facing along the hit normal";
        }
        // The beam stops at the surface and costs a bullet whatever was hit, even a target that
        // takes no damage from it.
        EXPECT_NEAR(line().getPosition(1).z, 9.75f, 1e-4f);
        EXPECT_EQ(w.ActualBullets, 9);
    }
}

TEST_F(BeamsAndMelee, ABeamThatMissesEndsAheadOfTheMuzzleAndFadesOverItsLife) {
    game::KvWeapon& w = rig.load(laser({{"BulletsPerShoot", 2}}));
    EXPECT_EQ(w.actualBeams.size(), 2u);
    // Counts by the common name prefix, so the beams and their impact effects are found together.
    EXPECT_EQ(rig.count("Rifle_Beam_"), 4) << "two beams and two impact effects";
    w.Shoot();
    const rs::Vec3 muzzle = rig.e.find("Owner/Hand/Gun/Muzzle")->transform().position();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(line(i).enabled());
        EXPECT_NEAR(glm::length(line(i).getPosition(1) - muzzle), 100, 1e-3f) << "muzzle + forward x range";
        EXPECT_NEAR(line(i).drawnMaterial().getFloat("_Tile"), 100, 1e-3f);
    }
    // The pool index goes 0, 1 and back to 0 within the one shot, so the next shot reuses the
    // first beam.
    EXPECT_EQ(w.ActualGameBullet, 0) << "two beams, wrapped";
    EXPECT_EQ(w.ActualBullets, 8);
    rig.te.seconds(0.25);
    EXPECT_NEAR(line().startColor.r, 0.5f, 0.05f) << "half way along its falling curve";
    // 0.55 s in all, past the life of 0.5 s, so the line must be hidden and its configured colour
    // restored.
    rig.te.seconds(0.3);
    EXPECT_FALSE(line().enabled());
    EXPECT_EQ(line().startColor, (rs::Color{1, 0, 0, 1}));
}

TEST_F(BeamsAndMelee, SoldierMeleeHitsItsTargetOnlyWithinReach) {
    // MeleeRadius is 1, so one distance lies just inside the reach and the other clearly outside
    // it.
    for (float distance : {0.9f, 1.5f}) {
        SCOPED_TRACE(distance);
        game::KvWeapon& w = rig.load({{"Type", 4}, {"meleeDamage", 7}, {"MeleeRadius", 1}},
                                     Json::array({kitrig::wall("Victim", "Player", 5)}));
        // Read after loading, since the victim is placed relative to where the blade really is in
        // this rig.
        const rs::Vec3 muzzle = rig.e.find("Owner/Hand/Gun/Muzzle")->transform().position();
        // The victim's feet, 1 below its chest, `distance` in front of the blade.
        w.AIAttackMelee(muzzle + rs::Vec3(0, -1, distance), rig.e.find("Victim"));
        const auto& log = rig.recorder("Victim").log;
        if (distance < 1) {
            EXPECT_EQ(log, (std::vector<std::string>{"PlayerTeam 1", "BulletPos", "ApplyDamage 7"}));
            // The position sent with a melee hit is that of the blade, not of the victim 0.9
            // further on.
            EXPECT_NEAR(rig.recorder("Victim").lastPos.z, muzzle.z, 1e-5f) << "the blade's position";
        } else {
            EXPECT_TRUE(log.empty());
        }
        EXPECT_EQ(w.ActualBullets, 10) << "melee never spends ammunition";
    }
}

// hit runs parallel to enemies: entry i says whether soldier i must be struck.
struct MeleeCase {
    const char* name;
    std::vector<std::pair<float, float>> enemies;  // (x, z) of each soldier of the other team, scan order
    std::vector<bool> hit;
};

TEST_F(BeamsAndMelee, PlayerMeleeTakesTargetsNearerThanEveryOneBeforeThemInScanOrder) {
    // A soldier is struck only if nearer than those accepted before. Listed as 1.5 then 0.8, both
    // qualify; as 0.8 then 1.5, the second does not. The sideways one stands about 86 degrees off
    // at distance 1.4, inside both limits.
    const std::vector<MeleeCase> cases = {
        {"farther first: both", {{0, 1.5f}, {0, 0.8f}}, {true, true}},
        {"nearer first: only the first", {{0, 0.8f}, {0, 1.5f}}, {true, false}},
        {"behind the owner", {{0, -0.8f}}, {false}},
        {"out of reach", {{0, 2.5f}}, {false}},
        {"to the side, inside 90 degrees", {{1.4f, 0.1f}}, {true}},
    };
    for (const MeleeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Json extra = Json::array();
        for (size_t i = 0; i < c.enemies.size(); ++i) {
            // The soldiers are added to the scene in the order of the case, and that order decides
            // the scan. The recorder lets each one show whether it was struck.
            Json s = node("S" + std::to_string(i), Json::array({soldier(1), {{"type", "KitRecorder"}}}),
                          {{"tag", "Enemy"}, {"position", {c.enemies[i].first, 0, c.enemies[i].second}}});
            extra.push_back(s);
        }
        game::KvWeapon& w =
            rig.load({{"Type", 4}, {"AIWeapon", false}, {"team", 0}, {"MeleeRadius", 2}}, extra);
        w.AttackMelee();
        // One strike is three messages: team, position and damage. Checking for exactly 3 also
        // catches a soldier struck twice.
        for (size_t i = 0; i < c.enemies.size(); ++i)
            EXPECT_EQ(rig.recorder("S" + std::to_string(i)).log.size(), c.hit[i] ? 3u : 0u)
                << "soldier " << i;
    }
}

TEST_F(BeamsAndMelee, PlayerMeleeSkipsTheDeadAndItsOwnSideButHitsAnyPropInReach) {
    // The dead soldier at 1 and the friend at about 1.24 both stand nearer than the crate at 1.5,
    // so they must be passed over without ending the search.
    Json dead = node("Dead", Json::array({soldier(1, false, true), {{"type", "KitRecorder"}}}),
                     {{"tag", "Enemy"}, {"position", {0, 0, 1}}});
    Json friendAI = node("Friend", Json::array({soldier(0), {{"type", "KitRecorder"}}}),
                         {{"tag", "Enemy"}, {"position", {0.3, 0, 1.2}}});
    Json crate = node("Crate", Json::array({{{"type", "KitRecorder"}}}),
                      {{"tag", "Destroyable"}, {"position", {0, 0, 1.5}}});
    game::KvWeapon& w = rig.load({{"Type", 4}, {"AIWeapon", false}, {"team", 0}, {"MeleeRadius", 2}},
                                 Json::array({dead, friendAI, crate}));
    w.AttackMelee();
    EXPECT_TRUE(rig.recorder("Dead").log.empty());
    EXPECT_TRUE(rig.recorder("Friend").log.empty());
    EXPECT_EQ(rig.recorder("Crate").log,
              (std::vector<std::string>{"PlayerTeam 0", "BulletPos", "ApplyDamage 1"}));
    // Only the crate may be on the target list; the two that were skipped must not be kept there
    // either.
    EXPECT_EQ(w.meleeFinalTarget.size(), 1u);
}

TEST_F(BeamsAndMelee, AutoAimTakesTheNearestLivingSoldierWithinItsConeAndRange) {
    // Places a soldier by its angle from the +z axis and its distance, so the numbers below read
    // directly as cone and range.
    auto enemy = [](const std::string& name, float degrees, float d, bool dead) {
        const float r = degrees * rs::math::kDegToRad;
        return node(name, Json::array({soldier(1, false, dead)}),
                    {{"tag", "Enemy"}, {"position", {std::sin(r) * d, 0, std::cos(r) * d}}});
    };
    // Picked, at 6 degrees and 8 units, is the only valid choice: Wide is the nearest but 9
    // degrees off, Dead stands straight ahead at 4 units but is dead, and Far is well aligned but
    // 12 units away.
    game::KvWeapon& w = rig.load({{"AIWeapon", false}, {"team", 0}, {"ShootTarget", "Aim"}},
                                 Json::array({enemy("Wide", 9, 3, false), enemy("Dead", 0, 4, true),
                                              enemy("Far", 2, 12, false), enemy("Picked", 6, 8, false)}));
    w.Shoot();
    // The aim point lies 1 above the soldier's feet, so the shot goes at the chest.
    const rs::Vec3 picked = rig.e.find("Picked")->transform().position() + rs::Vec3(0, 1, 0);
    EXPECT_NEAR(glm::length(w.FinalTarget - picked), 0, 1e-4f);
    EXPECT_EQ(w.EnemyTargetAuto, rs::Vec3(0)) << "cleared after the shot";
    // With nobody to pick, the shot goes at the owner's aim point.
    rig.e.destroyImmediate(*rig.e.find("Picked"));
    w.Shoot();
    // Wide and Far are still alive here. Falling back to the aim point shows that they were out of
    // cone and out of range, and hadn't merely lost to a better candidate.
    EXPECT_EQ(w.FinalTarget, rig.e.find("Aim")->transform().position());
}

TEST_F(BeamsAndMelee, ASoldiersWeaponWhoseTargetIsGoneAimsAlongItsMuzzle) {
    game::KvWeapon& w = rig.load();
    // Removes the target after the weapon was loaded with it, so the shot meets a reference to
    // something that is gone.
    rig.e.destroyImmediate(*rig.e.find("Target"));
    const rs::Transform& muzzle = rig.e.find("Owner/Hand/Gun/Muzzle")->transform();
    const rs::Vec3 before = muzzle.forward();
    w.Shoot();
    // With no target the muzzle must keep its direction instead of turning towards a leftover
    // point, and the shot is still fired and spent.
    EXPECT_NEAR(glm::length(muzzle.forward() - before), 0, 1e-4f);
    EXPECT_EQ(w.ActualBullets, 9);
}

}  // namespace
