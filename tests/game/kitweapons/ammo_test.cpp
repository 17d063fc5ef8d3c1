// Ammunition, reload variants, the display and the spread of a shot.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "kit_fixture.h"
#include "platform/ui/ui.h"

namespace {

using kitrig::Json;
using kitrig::node;

// HUD texts and the bar of a player's weapon display.
Json hud() {
    // The child names must match the HUD paths in playerWeapon and the lookups in text() and
    // bar(). A test that uses any of these has to load this entity along with the weapon.
    Json h = node("HUD");
    h["children"] = Json::array(
        {node("Bullets", Json::array({{{"type", "Text"}}})), node("Clips", Json::array({{{"type", "Text"}}})),
         node("Bar", Json::array({{{"type", "Image"}}})), node("Marker"), node("Zone")});
    return h;
}

// Settings of a weapon in a player's hands: team 0, aimed at the owner's aim point and wired to
// the display from hud(). The caller's fields win over these.
Json playerWeapon(Json fields = Json::object()) {
    Json f = {{"AIWeapon", false},
              {"team", 0},
              {"ShootTarget", "Aim"},
              {"HUDWeaponBullets", "HUD/Bullets"},
              {"HUDWeaponClips", "HUD/Clips"},
              {"HUDWeaponBulletsBar", "HUD/Bar"},
              {"HUDquickRelaodMarker", "HUD/Marker"},
              {"HUDquickRelaodZone", "HUD/Zone"}};
    for (auto& [k, v] : fields.items()) f[k] = v;
    return f;
}

// Helpers that read the display and the owner's recorded messages. They look entities up anew on
// each call, so they stay valid after a test loads another weapon, but text() and bar() need hud()
// in the scene.
struct Ammo : ::testing::Test {
    kitrig::Rig rig;
    std::string text(const std::string& name) {
        return rig.e.find("HUD/" + name)->getComponent<rs::Text>()->text;
    }
    float bar() { return rig.e.find("HUD/Bar")->getComponent<rs::Image>()->fillAmount; }
    const std::vector<std::string>& ownerLog() { return rig.recorder("Owner").log; }
    int countIn(const std::vector<std::string>& log, const std::string& what) {
        return static_cast<int>(std::count(log.begin(), log.end(), what));
    }
};

TEST_F(Ammo, TenShotsEmptyTheMagazineAndThreeSpareMagazinesLastFortyShots) {
    game::KvWeapon& w = rig.load(playerWeapon(), Json::array({hud()}));
    EXPECT_EQ(text("Bullets"), "10");
    EXPECT_EQ(text("Clips"), "3");
    int launched = 0;
    // The loaded magazine and three spares of ten shots each make 40. Rounds 0 to 2 end in a
    // reload; round 3 has nothing left to reload from.
    for (int magazine = 0; magazine < 4; ++magazine) {
        for (int shot = 0; shot < 10; ++shot) {
            EXPECT_FALSE(w.Reloading);
            w.Shoot();
            ++launched;
            rig.frames(1);
        }
        EXPECT_EQ(w.ActualBullets, 0);
        if (magazine < 3) {
            EXPECT_TRUE(w.Reloading) << "the tenth shot starts the reload";
            // The spare is taken when the reload starts, not when it ends: after the first
            // magazine the count is already 2 while the weapon is still reloading.
            EXPECT_EQ(w.ActualClips, 2 - magazine);
            rig.te.seconds(1.05);
            EXPECT_FALSE(w.Reloading);
            EXPECT_EQ(w.ActualBullets, 10);
        }
    }
    EXPECT_FALSE(w.Reloading) << "no spare magazine left: the magazine stays empty";
    // Asking by hand must not start a reload either when no spare is left.
    w.Reload();
    EXPECT_FALSE(w.Reloading);
    EXPECT_EQ(text("Bullets"), "0");
    EXPECT_EQ(text("Clips"), "0");
    EXPECT_EQ(countIn(ownerLog(), "EndReload"), 3);
    EXPECT_EQ(countIn(ownerLog(), "MakeNoise 25"), 40) << "every shot with bullets is heard";
    w.Shoot();  // an empty weapon launches nothing and makes no sound
    EXPECT_EQ(countIn(ownerLog(), "MakeNoise 25"), 40);
    EXPECT_EQ(launched, 40);
}

// Reload variants: who owns the weapon, how many spare magazines it has, what the owner hears.
struct ReloadCase {
    // clips is the configured number of spares, actualClips the number left when the reload is
    // asked for, and clipsAfter what remains once it has started.
    const char* name;
    bool ai, turret, quick;
    int clips, actualClips;
    bool reloads;
    int clipsAfter;
    std::vector<std::string> heard;
};

TEST_F(Ammo, ReloadVariants) {
    // An unlimited player weapon starts at -1 and still counts down, to -2, yet refills. AI
    // weapons keep their count, and refill even at 0. The turret row asks for quick reload, but
    // its owner hears only the end.
    const std::vector<ReloadCase> cases = {
        {"player with spares", false, false, false, 3, 3, true, 2, {"EndReload"}},
        {"player, quick reload", false, false, true, 3, 3, true, 2, {"QuickReloadActive", "EndReload"}},
        {"player, none left", false, false, false, 3, 0, false, 0, {}},
        {"player, unlimited", false, false, false, -1, -1, true, -2, {"EndReload"}},
        // An AI owner cannot pick up magazines: its weapon never runs dry.
        {"soldier with spares", true, false, true, 3, 3, true, 3, {"QuickReloadActive", "EndReload"}},
        {"soldier, none left", true, false, false, 3, 0, true, 0, {"EndReload"}},
        {"turret", true, true, true, 3, 0, true, 0, {"EndReload"}},
    };
    for (const ReloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Json f = c.ai ? Json{{"turretWeapon", c.turret}, {"useQuickReload", c.quick}, {"Clips", c.clips}}
                      : playerWeapon({{"useQuickReload", c.quick}, {"Clips", c.clips}});
        game::KvWeapon& w = rig.load(f, Json::array({hud()}));
        // Set after loading, so that a case can have fewer spares left than it was configured
        // with.
        w.ActualClips = c.actualClips;
        // Emptied by hand so that the refill shows: 10 afterwards if the reload ran, 0 if it was
        // refused.
        w.ActualBullets = 0;
        w.Reload();
        EXPECT_EQ(w.Reloading, c.reloads);
        EXPECT_EQ(w.ActualClips, c.clipsAfter);
        rig.te.seconds(1.05);
        EXPECT_FALSE(w.Reloading);
        EXPECT_EQ(w.ActualBullets, c.reloads ? 10 : 0);
        EXPECT_EQ(ownerLog(), c.heard);
    }
}

TEST_F(Ammo, CancelQuickAndAiReloads) {
    // The quick reload window runs from 0.5 to 0.7 of the reload, so the steps below try it at 0.3
    // s and again at 0.6 s.
    game::KvWeapon& w = rig.load(
        playerWeapon({{"HUDquickReloadTimes", {0.5, 0.7}}, {"useQuickReload", true}}), Json::array({hud()}));
    w.ActualBullets = 3;
    w.Reload();
    rig.te.seconds(0.3);
    w.TryQuickReload();  // outside the window: nothing
    EXPECT_TRUE(w.Reloading);
    // The marker travels 46 units over the reload: after 0.3 s it stands near 13.8. The tolerance
    // of 0.5 allows for a frame's movement.
    EXPECT_NEAR(rig.e.find("HUD/Marker")->transform().localPosition().x, 0.3f * 46, 0.5f);
    rig.te.seconds(0.3);
    EXPECT_TRUE(w.quickReloadActive);
    w.TryQuickReload();  // inside: the magazine refills at once
    EXPECT_FALSE(w.Reloading);
    EXPECT_EQ(w.ActualBullets, 10);
    EXPECT_FALSE(w.quickReloadActive);

    // The second reload with a spare: the first took the count from 3 to 2, this one takes it to
    // 1. Cancelling must leave both that count and the 3 bullets as they are.
    w.ActualBullets = 3;
    w.Reload();
    rig.te.seconds(0.5);
    w.CancelReload();
    EXPECT_FALSE(w.Reloading);
    EXPECT_EQ(w.ActualBullets, 3) << "not refilled";
    EXPECT_EQ(w.ActualClips, 1) << "the spent spare is not given back";
    EXPECT_EQ(w.ActualReloadTime, 0);

    // The AI variant refills without taking a spare, so the count stays at 1, and it also
    // announces its start to the owner.
    w.AIReload();
    EXPECT_TRUE(w.Reloading);
    EXPECT_EQ(w.ActualClips, 1);
    rig.te.seconds(1.05);
    EXPECT_EQ(w.ActualBullets, 10);
    // Three pairs in order: the quick reload, the cancelled one and the AI one. A cancelled reload
    // reports EndReload as well, so the owner is told in every case that reloading is over.
    EXPECT_EQ(ownerLog(), (std::vector<std::string>{"QuickReloadActive", "EndReload", "QuickReloadActive",
                                                    "EndReload", "StartReload", "EndReload"}));

    w.SetupQuickReload();
    // The zone starts at the window's beginning, 0.5 x 46 = 23, and is as wide as the window: 0.7
    // - 0.5 = 0.2.
    EXPECT_FLOAT_EQ(rig.e.find("HUD/Zone")->transform().localPosition().x, 0.5f * 46);
    EXPECT_NEAR(rig.e.find("HUD/Zone")->transform().localScale().x, 0.2f, 1e-5f);

    w.LoadAmmo(2);
    EXPECT_EQ(w.ActualClips, 1);
    // From 1 spare, loading 0 brings the count down to 0: the argument replaces the count instead
    // of adding to it, and the result doesn't go negative.
    w.LoadAmmo(0);
    EXPECT_EQ(w.ActualClips, 0);
}

TEST_F(Ammo, QuickReloadWindowIsClampedOnTheFirstFrame) {
    // Each pair is the given window and the expected one. The two ends are clamped separately: -1
    // and 2 become 0 and 0.99, 1 and -1 become 0.98 and 0.1, and values in range stay untouched.
    const std::vector<std::pair<rs::Vec2, rs::Vec2>> cases = {
        {{-1, 2}, {0, 0.99f}}, {{1, -1}, {0.98f, 0.1f}}, {{0.2f, 0.4f}, {0.2f, 0.4f}}};
    for (const auto& [given, clamped] : cases) {
        game::KvWeapon& w =
            rig.load(playerWeapon({{"useQuickReload", true}, {"HUDquickReloadTimes", {given.x, given.y}}}),
                     Json::array({hud()}));
        EXPECT_EQ(w.HUDquickReloadTimes, clamped);
    }
}

TEST_F(Ammo, ShotgunShowsShotsLeftSpendsFivePerShotAndFansItsPellets) {
    game::KvWeapon& w =
        rig.load(playerWeapon({{"BulletsPerShoot", 5}, {"radialAngleDirection", 50}}), Json::array({hud()}));
    // Ten bullets times five pellets make a pool of 50. The display counts shots, not bullets: 10
    // / 5 = 2, then 5 / 5 = 1 after firing, with the bar at 5 / 10.
    EXPECT_EQ(w.GameBullets.size(), 50u);
    EXPECT_EQ(text("Bullets"), "2");
    w.Shoot();
    EXPECT_EQ(w.ActualBullets, 5);
    EXPECT_EQ(text("Bullets"), "1");
    EXPECT_FLOAT_EQ(bar(), 0.5f);
    // The pellets are measured against the line from the muzzle to the aim point, so the check
    // holds wherever the rig places its target.
    const rs::Vec3 aim =
        glm::normalize(w.FinalTarget - rig.e.find("Owner/Hand/Gun/Muzzle")->transform().position());
    const float aimYaw = std::atan2(aim.x, aim.z) * rs::math::kRadToDeg;
    // 50 degrees shared by five pellets gives steps of 10, centred on the aim line.
    const float expected[] = {-20, -10, 0, 10, 20};
    for (int i = 0; i < 5; ++i) {
        const rs::Vec3 f = w.GameBullets[static_cast<size_t>(i)]->transform().forward();
        EXPECT_NEAR(std::atan2(f.x, f.z) * rs::math::kRadToDeg - aimYaw, expected[i], 1e-3f)
            << "pellet " << i;
    }
}

TEST_F(Ammo, SpreadIsAnOffsetPerHundredUnitsOfDistance) {
    for (float accDiv : {0.0f, 2.0f}) {
        // 50 bullets cover the 40 shots below without a reload, during which nothing would be
        // launched. Without AIEnemyTarget or team overrides, the rig's own settings apply.
        game::KvWeapon& w = rig.load({{"AccDiv", accDiv}, {"Bullets", 50}});
        const rs::Vec3 muzzle = rig.e.find("Owner/Hand/Gun/Muzzle")->transform().position();
        float largest = 0;
        for (int i = 0; i < 40; ++i) {
            w.Shoot();
            rs::Entity& b = *w.GameBullets[static_cast<size_t>(i)];
            const rs::Vec3 toTarget = w.FinalTarget - muzzle;
            // Where the bullet's line passes the target's distance, relative to the aim point.
            const rs::Vec3 f = b.transform().forward();
            // Stretches the bullet's direction until its component along the aim line equals the
            // target's distance. The point then lies in the plane through the aim point, and its
            // offset from that point is the spread.
            const rs::Vec3 at = muzzle + f * (glm::length(toTarget) / glm::dot(f, glm::normalize(toTarget)));
            largest = std::max(largest, glm::length(at - w.FinalTarget));
        }
        // The spread scales with the distance from the owner, not from the muzzle, so the bound
        // has to use the same length.
        const float d = glm::length(w.FinalTarget - rig.e.find("Owner")->transform().position());
        if (accDiv == 0)
            EXPECT_LT(largest, 1e-3f) << "every bullet flies exactly at the aim point";
        else {
            EXPECT_GT(largest, 0.05f);
            // Each axis may be off by up to AccDiv x d / 100, and the corner of that cube is
            // sqrt(3) times as far. At a distance of 10 with AccDiv 2, that is 0.2 per axis and
            // about 0.35 in all.
            EXPECT_LE(largest, accDiv * d / 100 * std::sqrt(3.0f) + 1e-3f);
        }
    }
}

TEST_F(Ammo, ZeroSizesNeitherDivideByZeroNorIndexAnEmptyPool) {
    game::KvWeapon& w = rig.load(playerWeapon({{"BulletsPerShoot", 0}, {"Bullets", 0}, {"ReloadTime", 0}}),
                                 Json::array({hud()}));
    EXPECT_EQ(w.GameBullets.size(), 1u);
    EXPECT_EQ(text("Bullets"), "0");
    // The magazine is empty after loading with Bullets 0, so one bullet is put in by hand to let a
    // shot through.
    w.ActualBullets = 1;
    w.Shoot();
    EXPECT_EQ(rig.activeBullets(), 1);
    EXPECT_TRUE(w.Reloading);
    rig.frames(1);
    EXPECT_FALSE(w.Reloading) << "a reload time of 0 ends on the next frame";
    // Nothing out of a capacity of 0 must show as an empty bar. A division of zero by zero would
    // give NaN, which fails this comparison.
    EXPECT_FLOAT_EQ(bar(), 0);

    // A weapon without a bullet template builds an empty pool and launches nothing.
    game::KvWeapon& bare = rig.load({{"BulletPrefab", nullptr}});
    EXPECT_TRUE(bare.GameBullets.empty());
    bare.Shoot();
    // The magazine stays full: a shot that has nothing to launch costs no ammunition.
    EXPECT_EQ(bare.ActualBullets, 10);
    EXPECT_EQ(rig.activeBullets(), 0);
}

TEST_F(Ammo, WhileReloadingAShotPlaysItsSoundButLaunchesNothing) {
    game::KvWeapon& w = rig.load(playerWeapon(), Json::array({hud()}));
    w.ActualBullets = 5;
    // Starts with 5 bullets left, so the shot below is held back by the reload and not by an empty
    // magazine.
    w.Reload();
    w.Shoot();
    EXPECT_EQ(w.ActualBullets, 5);
    EXPECT_EQ(rig.activeBullets(), 0);
    EXPECT_EQ(countIn(ownerLog(), "MakeNoise 25"), 1);
    EXPECT_EQ(rig.e.find("Owner")->getComponent<rs::AudioSource>()->oneShotCount(), 2u) << "reload and shot";
}

TEST_F(Ammo, ShotSoundPlaysOnTheNearestAncestorWithAnAudioSourceOrNowhere) {
    game::KvWeapon& w = rig.load();
    EXPECT_EQ(w.Audio.get(), rig.e.find("Owner")->getComponent<rs::AudioSource>())
        << "skips the bare hand bone";
    w.Shoot();
    EXPECT_EQ(w.Audio->oneShotCount(), 1u);

    // No audio source anywhere above: the weapon fires in silence.
    Json loose = node("Loose", Json::array({{{"type", "KvWeapon"},
                                             {"ShootFXPos", "Holder/Loose/Muzzle"},
                                             {"BulletPrefab", "template:kit/bullet"},
                                             {"AIWeapon", true},
                                             {"AIEnemyTarget", "Target"},
                                             {"ShootSFX", Json::array({"shot_rifle"})}}}));
    // The child gives ShootFXPos its end point. Holder stands beside the rig's owner, not under
    // it, so no ancestor of this weapon has an audio source.
    loose["children"] = Json::array({node("Muzzle")});
    Json holder = node("Holder");
    holder["children"] = Json::array({loose});
    rig.load({}, Json::array({holder}));
    game::KvWeapon& silent = *rig.e.find("Holder/Loose")->getComponent<game::KvWeapon>();
    EXPECT_FALSE(silent.Audio);
    silent.Shoot();
    EXPECT_EQ(silent.ActualBullets, 9) << "no light, no flash, no sound: the shot still leaves";
}

}  // namespace
