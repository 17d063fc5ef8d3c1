// The rules of the family that catch real faults: the fire interval, the emptying shot, the
// random flash, silencers, several sights at once, time scale 0, and each sibling's own trigger.
#include <gtest/gtest.h>

#include "game/fpweapons/sniper_script_tamo.h"
#include "gun_fixture.h"

namespace {

// Fixture for the automatic rifle. Tests load it with just the fields they care about, and `gun`
// points at the script of the latest load, so it has to be set again by `load` before use.
struct Automatic : ::testing::Test {
    gunrig::Rig rig;
    game::GunScriptBase* gun = nullptr;
    void load(std::string_view fields) { gun = rig.load("AutomaticGunScriptTAMO", fields); }
    // Holds the fire button by its flag, without a touch, and returns how many more bullets exist
    // afterwards. Taking the difference lets a test call it several times in one scene.
    int shotsWhileHeld(double seconds) {
        const int before = rig.count("Bullet");
        rig.button().Pressed = true;
        rig.te.seconds(seconds);
        rig.button().Pressed = false;
        return rig.count("Bullet") - before;
    }
};

TEST_F(Automatic, FireIntervalLimitsShotsPerSecondAndPerFrame) {
    struct Row {
        float fireRate;
        int low, high;  // shots in one second of holding at 60 frames a second
    };
    // Rate 0 must never fire. Rate 10 gives 9 or 10, depending on where the first shot falls in
    // the second. Rate 1000 has a 1 ms interval, far shorter than a frame, so the frame rate is
    // the limit: about 60.
    for (const Row& r : {Row{0, 0, 0}, Row{10, 9, 10}, Row{1000, 59, 61}}) {
        load(R"({"ammo": 500, "fireRate": )" + std::to_string(r.fireRate) + "}");
        // Ten frames are about 0.17 s, more than the 0.1 s interval of rate 10, so that row's
        // first shot does not have to wait.
        rig.te.frames(10);
        const int shots = shotsWhileHeld(1.0);
        EXPECT_GE(shots, r.low) << "fireRate " << r.fireRate;
        EXPECT_LE(shots, r.high) << "fireRate " << r.fireRate << ": at most one a frame";
    }
}

TEST_F(Automatic, ReleasingAndPressingAgainDoesNotResetTheInterval) {
    load(R"({"fireRate": 2, "ammo": 50})");
    // One second passes the first half-second interval, so the next press fires at once.
    rig.te.frames(60);
    EXPECT_EQ(shotsWhileHeld(0.1), 1);
    EXPECT_EQ(shotsWhileHeld(0.1), 0) << "a new press inside the half-second still waits";
    // The shot fell at the start of the first hold. Two holds of 0.1 s and this 0.35 s make 0.55
    // s, just past the 0.5 s interval.
    rig.te.seconds(0.35);
    EXPECT_EQ(shotsWhileHeld(0.05), 1);
}

TEST_F(Automatic, TheEmptyingShotFiresAndThenTheGunIsOutOfAmmo) {
    load(R"({"fireRate": 1000, "ammo": 3})");
    rig.te.frames(2);
    rig.button().Pressed = true;
    // At this rate each frame fires, so three frames use up the three rounds.
    rig.te.frames(3);
    EXPECT_EQ(rig.count("Bullet"), 3);
    EXPECT_EQ(gun->currentAmmo, 0);
    // The readout is checked one frame after the last shot, when the gun has found its magazine
    // empty.
    rig.te.frames(1);
    EXPECT_EQ(rig.text("Weapon"), "OUT OF AMMO");
    rig.te.frames(30);
    EXPECT_EQ(rig.count("Bullet"), 3) << "no reload, no more shots";
    // Let go before reloading: with the button still held, the refilled gun could fire again and
    // the ammo count below would not stay at 3.
    rig.button().Pressed = false;
    rig.tapKey(rs::Key::R);
    rig.te.frames(1);
    EXPECT_TRUE(rig.anim().isInState("Reload Out Of Ammo"));
    EXPECT_EQ(gun->currentAmmo, 3) << "the magazine is full as the reload starts";
    EXPECT_EQ(rig.text("Weapon"), "TEST GUN");
}

TEST_F(Automatic, RandomFlashLightsAboutOneShotInFourAndTheOthersNotAtAll) {
    // A shot every frame and far more ammo than the 600 frames can use, so frames and shots are
    // the same number.
    load(R"({"fireRate": 1000, "ammo": 100000, "randomMuzzleflash": true})");
    rig.te.frames(2);
    rig.button().Pressed = true;
    int flashes = 0, shots = 0;
    for (int i = 0; i < 600; ++i) {
        const int muzzle = rig.muzzle(), sparks = rig.sparks();
        rig.te.frames(1);
        // Read after the frame, this is the roll of the shot just fired; it is matched against the
        // counters taken before that frame.
        const bool rolledOne = gun->randomMuzzleflashValue == 1;
        ++shots;
        if (rolledOne) {
            ++flashes;
            EXPECT_EQ(rig.muzzle(), muzzle + 1);
        } else {
            ASSERT_EQ(rig.muzzle(), muzzle) << "a shot whose roll is not 1 shows nothing";
            ASSERT_EQ(rig.sparks(), sparks);
        }
    }
    // One in four of 600 is 150. The limits are 108 and 192, wide enough for chance to stay
    // inside, yet they would catch a roll of one in three or one in six.
    EXPECT_GT(flashes, shots * 0.18);
    EXPECT_LT(flashes, shots * 0.32);
}

TEST_F(Automatic, ASilencedGunNeverFlashesButStillSparks) {
    load(
        R"({"fireRate": 1000, "ammo": 100000, "silencer": true, "randomMuzzleflash": true, "WeaponAttachmentRenderers": {"silencerRenderer": "Gun/Silencer#MeshRenderer"}, "SoundClips": {"silencerShootSound": "shot_silenced"}})");
    EXPECT_TRUE(rig.at<rs::MeshRenderer>("Gun/Silencer").enabled());
    rig.button().Pressed = true;
    bool lit = false;
    for (int i = 0; i < 200; ++i) {
        rig.te.frames(1);
        // The light may be on for a short time only, so it is looked at after every frame, not
        // once at the end.
        lit = lit || rig.at<rs::Light>("Gun/Flash").enabled();
    }
    EXPECT_EQ(rig.muzzle(), 0);
    EXPECT_FALSE(lit);
    EXPECT_GT(rig.sparks(), 0);
    EXPECT_EQ(rig.at<rs::AudioSource>("Gun/Shoot").clip->name(), "shot_silenced");
}

TEST_F(Automatic, TwoSightsLogOnceSetBothAimsAndEndOnTheLastSight) {
    load(
        R"({"ironSights": true, "scope2": true, "WeaponAttachmentRenderers": {"scope2Renderer": "Gun/Scope2#MeshRenderer", "scope2RenderMesh": "Gun/Scope2Lens", "scope2SpriteRenderer": "Gun/Scope2Reticle#SpriteRenderer"}})");
    // Only lines that begin with the warning count, so other log lines do not disturb the check
    // that it appears once.
    size_t lines = 0;
    for (const auto& l : rig.e.log().lines())
        lines += l.text.find("Only use one scope attachment") == 0 ? 1 : 0;
    EXPECT_EQ(lines, 1u) << testing::PrintToString(rig.e.log().lines().size());
    rig.e.input().pressKey(rs::Key::Mouse1);  // "Fire2"
    rig.te.seconds(2);
    EXPECT_TRUE(rig.anim().getBool("Aim"));
    EXPECT_TRUE(rig.anim().getBool("Aim Scope 2"));
    // Both zooms run in turn every frame (iron sights to 16, then scope 2 to 25, each by a
    // quarter at 60 frames a second), so the view settles where the two pulls balance: nearer
    // the last sight, not on it.
    const float k = 15.0f / 60.0f;
    // One frame maps f to ((1 - k)f + 16k)(1 - k) + 25k, and this is the f that maps to itself.
    // With k = 0.25 it is (3 + 6.25) / 0.4375, about 21.14.
    const float settled = ((1 - k) * k * 16 + k * 25) / (1 - (1 - k) * (1 - k));
    EXPECT_NEAR(rig.at<rs::Camera>("Cam").fieldOfView, settled, 0.01);
    // 20.5 is halfway between 16 and 25, so anything above it leans towards scope 2.
    EXPECT_GT(rig.at<rs::Camera>("Cam").fieldOfView, 20.5f) << "scope 2, zoomed last, pulls harder";
    EXPECT_TRUE(rig.at<rs::SpriteRenderer>("Gun/Scope2Reticle").enabled());
    rig.e.input().releaseKey(rs::Key::Mouse1);
    rig.te.seconds(2);
    EXPECT_NEAR(rig.at<rs::Camera>("Cam").fieldOfView, 40, 0.01);
    EXPECT_FALSE(rig.anim().getBool("Aim Scope 2"));
    EXPECT_FALSE(rig.at<rs::SpriteRenderer>("Gun/Scope2Reticle").enabled());
}

TEST_F(Automatic, TimeScaleZeroFreezesTheIntervalTheSwayAndTheRoutines) {
    load(R"({"fireRate": 2, "ammo": 1, "autoReload": true, "autoReloadDelay": 0.2, "weaponSway": true})");
    // A full second lets the 0.5 s interval run out before the freeze, so the one round can be
    // fired.
    rig.te.frames(60);
    // This shot empties the magazine and starts the 0.2 s reload delay. The hold lasts only 0.05
    // s, so the delay is still running when time stops.
    EXPECT_EQ(shotsWhileHeld(0.05), 1);
    rig.tapKey(rs::Key::Alpha5);
    EXPECT_EQ(rig.text("TimeScale"), "0.0");
    EXPECT_FLOAT_EQ(rig.e.time().timeScale(), 0);
    const rs::Vec3 rest = rig.e.find("Gun")->transform().localPosition();
    rig.e.input().moveMouseBy({300, 0});
    // Two seconds of frames, ten times the reload delay; a routine that counted real time would
    // have reloaded by now.
    rig.te.frames(120);
    EXPECT_EQ(gun->currentAmmo, 0) << "the automatic reload waits in game time";
    EXPECT_EQ(rig.e.find("Gun")->transform().localPosition(), rest) << "no sway while frozen";
    rig.tapKey(rs::Key::Alpha1);
    // With time running again, 0.3 s covers what was left of the delay.
    rig.te.seconds(0.3);
    EXPECT_EQ(gun->currentAmmo, 1);
}

TEST_F(Automatic, SwayFollowsTheLookInputWithinItsLimit) {
    load(R"({"weaponSway": true})");
    const rs::Vec3 rest = rig.e.find("Gun")->transform().localPosition();
    // New movement is fed in every frame for two seconds, which gives the sway time to reach its
    // limit and shows that it does not pass it.
    for (int i = 0; i < 120; ++i) {
        rig.e.input().moveMouseBy({400, 0});
        rig.te.frames(1);
    }
    const rs::Vec3 p = rig.e.find("Gun")->transform().localPosition();
    EXPECT_NEAR(p.x, rest.x - 0.06f, 0.005f) << "held at maxSwayAmount, against the look";
    EXPECT_NEAR(p.y, rest.y, 1e-4f);
}

TEST_F(Automatic, HolsterKeyTogglesWithItsSounds) {
    load(R"({})");
    rig.tapKey(rs::Key::E);
    EXPECT_TRUE(gun->holstered);
    EXPECT_TRUE(rig.anim().getBool("Holster"));
    rig.tapKey(rs::Key::E);
    EXPECT_FALSE(gun->holstered);
    // The count adds up over both presses: one sound for holstering and one for drawing.
    EXPECT_EQ(rig.at<rs::AudioSource>("Gun/Main").oneShotCount(), 2u);
}

TEST_F(Automatic, GrenadeKeyThrowsAfterTheSpawnDelay) {
    load(R"({})");
    rig.tapKey(rs::Key::G);
    EXPECT_TRUE(rig.anim().isInState("GrenadeThrow"));
    // The throw animation has begun but the grenade does not exist yet, which separates the key
    // press from the delayed spawn.
    EXPECT_EQ(rig.count("Grenade"), 0);
    rig.te.seconds(0.4);
    EXPECT_EQ(rig.count("Grenade"), 1);
}

// ---- the siblings' own triggers ----------------------------------------------------------------

TEST(Handgun, EveryClickFiresOnceWithNoRateLimitAndAReloadKeepsTheClick) {
    gunrig::Rig rig;
    game::GunScriptBase* gun = rig.load("HandgunScriptTAMO", R"({"ammo": 12})");
    // Five clicks in five frames in a row must give five shots; an interval like that of the
    // automatic rifle would swallow some of them.
    for (int i = 0; i < 5; ++i) {
        rig.button().Clicked = true;
        rig.te.frames(1);
        EXPECT_FALSE(rig.button().Clicked) << "the shot uses the click";
    }
    EXPECT_EQ(rig.count("Bullet"), 5);
    rig.tapKey(rs::Key::R);
    rig.te.frames(1);
    ASSERT_TRUE(gun->isReloading);
    // This click arrives during the reload. It must neither fire nor be cleared, and `Clicked`
    // stays set until the gun is ready and uses it.
    rig.button().Clicked = true;
    rig.te.frames(10);
    EXPECT_EQ(rig.count("Bullet"), 5);
    EXPECT_TRUE(rig.button().Clicked) << "latched while reloading";
    // Time for the rest of the reload and the frame in which the waiting click fires.
    rig.te.seconds(2.1);
    EXPECT_EQ(rig.count("Bullet"), 6) << "fired once the reload ended";
}

TEST(Handgun, TheSlideStaysBackWhileEmptyAndUntilTheSliderTimerEnds) {
    gunrig::Rig rig;
    game::GunScriptBase* gun = rig.load("HandgunScriptTAMO", R"({"ammo": 1})");
    rig.button().Clicked = true;
    rig.te.frames(2);
    EXPECT_TRUE(rig.anim().getBool("Out Of Ammo Slider"));
    EXPECT_FLOAT_EQ(rig.anim().layerWeight(1), 1);
    rig.tapKey(rs::Key::R);
    rig.te.frames(1);
    EXPECT_EQ(gun->currentAmmo, 1);
    // Layer and flag end at different times: the layer's weight falls as soon as there is ammo,
    // while the flag waits for the timer. Code that ties the two together would break one of these
    // two checks.
    EXPECT_FLOAT_EQ(rig.anim().layerWeight(1), 0) << "a refilled magazine drops the slide layer";
    EXPECT_TRUE(rig.anim().getBool("Out Of Ammo Slider")) << "until the slider timer ends";
    rig.te.seconds(1.6);
    EXPECT_FALSE(rig.anim().getBool("Out Of Ammo Slider"));
}

TEST(PumpShotgun, AClickInsideTheIntervalIsLostAndOneWhileReloadingIsKept) {
    gunrig::Rig rig;
    // The last argument is the number of spawn points, and each shot makes one pellet at each of
    // them.
    game::GunScriptBase* gun = rig.load("PumpShotgunScriptTAMO", R"({"fireRate": 1, "ammo": 6})", 5);
    // Rate 1 means a one-second interval, which must have passed before the first click can fire.
    rig.te.seconds(1.1);
    rig.button().Clicked = true;
    rig.te.frames(1);
    EXPECT_EQ(rig.count("Bullet"), 5);
    EXPECT_EQ(gun->currentAmmo, 5) << "five pellets cost one shell";
    rig.te.frames(5);
    // Only about 0.08 s after the shot, well inside the interval. The click is cleared without
    // firing, unlike the one during the reload further down.
    rig.button().Clicked = true;
    rig.te.frames(1);
    EXPECT_FALSE(rig.button().Clicked);
    // Long enough for the interval to end, so a click that had only been put off would show as
    // five more pellets.
    rig.te.seconds(1.2);
    EXPECT_EQ(rig.count("Bullet"), 5) << "the early click was dropped";
    rig.tapKey(rs::Key::R);
    rig.te.frames(1);
    ASSERT_TRUE(gun->isReloading);
    rig.button().Clicked = true;
    rig.te.frames(5);
    EXPECT_TRUE(rig.button().Clicked);
    rig.te.seconds(1.5);  // "Reload Open", "Inser Shell", "Reload Close"
    EXPECT_EQ(rig.count("Bullet"), 10);
}

TEST(PumpShotgun, RandomSpreadTurnsEachSpawnPointWithinItsRange) {
    gunrig::Rig rig;
    rig.load(
        "PumpShotgunScriptTAMO",
        R"({"fireRate": 1, "Spawnpoints": {"useRandomBulletSpawnRotation": true, "bulletSpawnPointMinRotation": -5, "bulletSpawnPointMaxRotation": 5}})",
        5);
    rig.te.seconds(1.1);
    rig.button().Clicked = true;
    rig.te.frames(1);
    for (int i = 0; i < 5; ++i) {
        rs::Vec3 euler = rig.e.find("Gun/BulletSpawn" + std::to_string(i))->transform().localEulerAngles();
        for (float a : {euler.x, euler.y}) {
            // The angles may come back as 0 to 360, so a small negative turn reads as a large one:
            // 357 becomes -3 here, and 3 stays 3.
            const float signedAngle = a > 180 ? a - 360 : a;
            EXPECT_LE(std::abs(signedAngle), 5.001f);
        }
        EXPECT_NEAR(euler.z, 0, 1e-3);
    }
}

TEST(GrenadeLauncher, HoldingTheButtonFiresOnceAndTheReloadIsAutomatic) {
    gunrig::Rig rig;
    game::GunScriptBase* gun = rig.load("GrenadeLauncherScriptTAMO",
                                        R"({"ammo": 1, "SoundClips": {"reloadSound": "reload_shell"}})");
    // The key is never released in this test, so all that follows happens under one press.
    rig.e.input().pressKey(rs::Key::Mouse0);
    rig.te.seconds(0.6);  // autoReloadDelay 0.5
    EXPECT_TRUE(rig.anim().isInState("Reload"));
    EXPECT_EQ(rig.at<rs::AudioSource>("Gun/Main").oneShotCount(), 1u) << "the reload sound";
    // The reload finishes in this time and the round is back, yet the held key must not fire it.
    rig.te.seconds(3);
    EXPECT_EQ(rig.count("Projectile"), 1) << "one shot per press";
    EXPECT_EQ(gun->currentAmmo, 1);
}

TEST(RocketLauncher, TheLoadedRocketHidesWhenItFiresAndComesBack) {
    gunrig::Rig rig;
    rig.load("RocketLauncherScriptTAMO",
             R"({"ammo": 1, "projectileRenderer": "Gun/Rocket#MeshRenderer", "showProjectileDelay": 1.0})");
    rig.e.input().pressKey(rs::Key::Mouse0);
    rig.te.frames(2);
    EXPECT_FALSE(rig.at<rs::MeshRenderer>("Gun/Rocket").enabled());
    // Just past the 1.0 s of `showProjectileDelay`, after which the rocket's renderer is switched
    // on again.
    rig.te.seconds(1.1);
    EXPECT_TRUE(rig.at<rs::MeshRenderer>("Gun/Rocket").enabled());
}

TEST(BoltActionSniper, ASilencedBoltActionSoundsSilencedButStillFlashes) {
    gunrig::Rig rig;
    rig.load(
        "BoltActionSniperScriptTAMO",
        R"({"fireRate": 1, "silencer": true, "enableMuzzleFlash": true, "SoundClips": {"silencerShootSound": "shot_silenced"}})");
    rig.te.seconds(1.1);
    rig.e.input().pressKey(rs::Key::Mouse0);
    rig.te.frames(2);
    EXPECT_EQ(rig.at<rs::AudioSource>("Gun/Shoot").clip->name(), "shot_silenced");
    // The silencer changes the sound but not the flash here, whereas the automatic rifle shows no
    // flash with one fitted.
    EXPECT_EQ(rig.muzzle(), 1);
    EXPECT_TRUE(rig.at<rs::Light>("Gun/Flash").enabled() || rig.count("Bullet") == 1);
}

TEST(Sniper, TheLensFadesInWhileAimingAndZoomsToAimFov) {
    gunrig::Rig rig;
    // The material must be on disk before the load, because the rifle's field names it as an
    // asset.
    rig.content.write("assets/test_lens.json", R"({"type": "Material", "colors": {"_Color": [1, 1, 1, 1]}})");
    rig.load(
        "SniperScriptTAMO",
        R"({"scopeRenderMaterial": "asset:test_lens", "fadeColor": [0, 0, 0, 1], "defaultColor": [1, 1, 1, 1]})");
    // The cast relies on the script type named in the load just above.
    auto* lens = static_cast<game::SniperScriptTAMO*>(rig.gun())->scopeRenderMaterial.get();
    ASSERT_NE(lens, nullptr);
    // Before any aiming the lens already has the fade colour; the material itself was written as
    // white, so the script has set it.
    EXPECT_EQ(lens->color(), (rs::Color{0, 0, 0, 1}));
    rig.e.input().pressKey(rs::Key::Mouse1);
    rig.te.seconds(2);
    EXPECT_EQ(lens->color(), (rs::Color{1, 1, 1, 1}));
    EXPECT_NEAR(rig.at<rs::Camera>("Cam").fieldOfView, 20, 0.01);
    EXPECT_TRUE(rig.anim().getBool("Aim"));
}

}  // namespace

// A magazine below zero would never run dry, a negative rate would fire every frame: the loader
// refuses such values, naming the field, instead of clamping them.
TEST(GunFields, NegativeMagazinesAndRatesAreLoadErrors) {
    struct Row {
        const char* type;
        const char* fields;
        const char* message;
    };
    // The second row is the lowest int: it passes the range check and is refused for being below
    // 0. The third is one above the highest int, so it fails earlier, with the message about the
    // integer range.
    const Row rows[] = {
        {"AutomaticGunScriptTAMO", R"({"ammo": -1})",
         "(AutomaticGunScriptTAMO).ammo: expected a value of at least 0, got number -1"},
        {"HandgunScriptTAMO", R"({"ammo": -2147483648})",
         "(HandgunScriptTAMO).ammo: expected a value of at least 0, got number -2147483648"},
        {"RocketLauncherScriptTAMO", R"({"ammo": 2147483648})",
         "(RocketLauncherScriptTAMO).ammo: expected an integer from -2147483648 to 2147483647"},
        {"PumpShotgunScriptTAMO", R"({"fireRate": -0.5})",
         "(PumpShotgunScriptTAMO).fireRate: expected a value of at least 0, got number -0.5"},
    };
    for (const Row& r : rows) {
        gunrig::Rig rig;
        std::string error;
        EXPECT_FALSE(rig.e.scenes().loadFromText("Bad", gunrig::scene(r.type, r.fields), &error)) << r.type;
        // Searched for as a part of the error, since the text in front of the component's type is
        // not what is tested.
        EXPECT_NE(error.find(r.message), std::string::npos) << error;
        EXPECT_EQ(rig.e.find("Gun"), nullptr) << "nothing of the scene is loaded";
    }
    // Zero is the edge of the allowed range and must load, so the limit is "at least 0" and not
    // "above 0".
    gunrig::Rig rig;
    EXPECT_EQ(rig.load("AutomaticGunScriptTAMO", R"({"ammo": 0, "fireRate": 0})")->ammo, 0) << "0 is allowed";
}
