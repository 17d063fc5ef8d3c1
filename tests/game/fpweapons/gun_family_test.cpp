// Each gun of the family pulled through its own trigger: what one shot spawns and costs, and how
// each one refills its magazine.
#include <gtest/gtest.h>

#include "game/fpweapons/rocket_launcher_script_tamo.h"
#include "gun_fixture.h"

namespace {

// How a gun is made to fire: pull() turns HoldButton into the on-screen button's Pressed,
// TapButton into its Clicked, and HoldMouse into the Mouse0 key held down.
enum class Trigger { HoldButton, TapButton, HoldMouse };

// One gun's expected behaviour, read by the GunFamily tests and by the on-screen button test. The
// rows of kGuns fill it by position, so a field added anywhere but at the end shifts the values in
// every row.
struct GunCase {
    const char* type;
    Trigger trigger;
    int pellets;              // bullet spawn points on the rig
    const char* spawned;      // what a shot puts in the scene
    int perShot;              // copies of it per shot
    bool flies;               // the gun gives it the bullet speed
    bool casingAtOnce;        // a casing the same frame
    const char* reloadState;  // the state an emptied magazine reloads with (auto reload on)
};

// GoogleTest finds this by argument lookup when it prints a parameter, so it has to stay in
// GunCase's namespace. Without it a failure would show the struct's raw bytes.
std::ostream& operator<<(std::ostream& o, const GunCase& c) {
    return o << c.type;
}

// The pump shotgun is the one row where a shot is more than one object: 5 spawn points give 5
// bullets for a single round.
const GunCase kGuns[] = {
    {"AutomaticGunScriptTAMO", Trigger::HoldButton, 1, "Bullet", 1, true, true, "Reload Out Of Ammo"},
    {"HandgunScriptTAMO", Trigger::TapButton, 1, "Bullet", 1, true, true, "Reload Out Of Ammo"},
    {"PumpShotgunScriptTAMO", Trigger::TapButton, 5, "Bullet", 5, true, false, "Reload Open"},
    {"SniperScriptTAMO", Trigger::HoldMouse, 1, "Bullet", 1, true, true, "Reload Out Of Ammo"},
    {"BoltActionSniperScriptTAMO", Trigger::HoldMouse, 1, "Bullet", 1, true, false, "Reload Open"},
    {"GrenadeLauncherScriptTAMO", Trigger::HoldMouse, 1, "Projectile", 1, false, false, "Reload"},
    {"RocketLauncherScriptTAMO", Trigger::HoldMouse, 1, "Projectile", 1, false, false, "Reload"},
};

// Compares through std::string because == on two const char* would compare addresses, not text.
bool launcher(const GunCase& c) {
    return std::string(c.spawned) == "Projectile";
}

// The case's fields as a JSON object, with `more` members ("\"ammo\": 1") at the end.
std::string fieldsFor(const GunCase& c, const std::string& more = "") {
    // The outer brace stays open here and the return closes it. The handgun with `more` set to
    // "ammo": 1 gives {"Spawnpoints": {"casingDelayTimer": 0.3}, "autoReload": true, "ammo": 1}.
    std::string f = R"({"Spawnpoints": {"casingDelayTimer": 0.3})";
    // The launchers' type tables have no autoReload, as EachGunDeclaresOnlyItsOwnFields checks, so
    // the field is left out for them.
    if (!launcher(c)) f += R"(, "autoReload": true)";
    // This leaves fireRate out for the handgun, which does not declare it, and for both launchers.
    // The pump shotgun is named because it is fired by taps yet has the field.
    if (c.trigger != Trigger::TapButton || std::string(c.type) == "PumpShotgunScriptTAMO")
        if (!launcher(c)) f += R"(, "fireRate": 5)";
    return f + (more.empty() ? "" : ", " + more) + "}";
}

// Only sets the input. The gun reacts when frames run, so a caller steps at least one frame before
// letGo().
void pull(gunrig::Rig& rig, const GunCase& c) {
    switch (c.trigger) {
        case Trigger::HoldButton:
            rig.button().Pressed = true;
            break;
        case Trigger::TapButton:
            rig.button().Clicked = true;
            break;
        case Trigger::HoldMouse:
            rig.e.input().pressKey(rs::Key::Mouse0);
            break;
    }
}

// Pressed is cleared whatever the trigger is, while Clicked is left as it stands; a test that
// cannot have a tap linger clears it itself.
void letGo(gunrig::Rig& rig, const GunCase& c) {
    rig.button().Pressed = false;
    if (c.trigger == Trigger::HoldMouse) rig.e.input().releaseKey(rs::Key::Mouse0);
}

// GoogleTest builds a new fixture object for every test and parameter, so each gun starts in a
// fresh engine and the clone counts start from zero.
struct GunFamily : ::testing::TestWithParam<GunCase> {
    gunrig::Rig rig;
};

TEST_P(GunFamily, OneShotSpawnsItsProjectilesAndCostsOneRound) {
    const GunCase& c = GetParam();
    game::GunScriptBase* gun = rig.load(c.type, fieldsFor(c), c.pellets);
    ASSERT_NE(gun, nullptr);
    rig.te.frames(30);  // past the first fire interval
    const int before = gun->currentAmmo;
    pull(rig, c);
    rig.te.frames(1);
    letGo(rig, c);
    rig.te.frames(1);
    EXPECT_EQ(rig.count(c.spawned), c.perShot);
    // One round goes per shot, not per pellet: the shotgun falls from 30 to 29 while 5 bullets
    // appear.
    EXPECT_EQ(gun->currentAmmo, before - 1);
    EXPECT_EQ(rig.text("Ammo"), std::to_string(before - 1));
    // Only two frames have passed since the pull, well short of the 0.3 s casingDelayTimer from
    // fieldsFor(), so a delayed casing must not be out yet.
    EXPECT_EQ(rig.count("Casing"), c.casingAtOnce ? 1 : 0);
    rig.e.forEachEntity([&](rs::Entity& x) {
        if (x.name() != std::string(c.spawned) + " (Clone)") return;
        // The bullet and projectile templates carry a Rigidbody without gravity, so the speed read
        // here is still what the gun gave. Every clone is checked, which for the shotgun means all
        // five pellets.
        const float speed = glm::length(x.getComponent<rs::Rigidbody>()->velocity());
        EXPECT_NEAR(speed, c.flies ? 400.0f : 0.0f, 1.0f) << "launch speed";
    });
    // Runs past the 0.3 s casing delay. Guns that eject at once must still show exactly one
    // casing, so this also catches a second one.
    rig.te.seconds(0.4);
    EXPECT_EQ(rig.count("Casing"), launcher(c) ? 0 : 1)
        << "delayed casings come out with the bolt or the pump";
}

TEST(GunTriggers, TheOnScreenButtonAlsoPullsAMouseTrigger) {
    // On a phone there is no mouse: the guns that fire from the mouse button fire from the
    // on-screen button too, held for the rifles, once per press for the launchers.
    for (const GunCase& c : kGuns) {
        if (c.trigger != Trigger::HoldMouse) continue;
        SCOPED_TRACE(c.type);
        // A plain TEST has no fixture per gun, so the rig is made inside the loop; sharing it
        // would carry clones and ammo from one gun to the next.
        gunrig::Rig rig;
        game::GunScriptBase* gun = rig.load(c.type, fieldsFor(c), c.pellets);
        rig.te.frames(30);
        const int before = gun->currentAmmo;
        rig.button().Pressed = true;
        // A rifle gets a single frame because it goes on firing while held, and the check below
        // allows only one round.
        rig.te.frames(launcher(c) ? 20 : 1);  // a launcher fires once however long the press
        rig.button().Pressed = false;
        rig.te.frames(1);
        EXPECT_EQ(gun->currentAmmo, before - 1);
        EXPECT_EQ(rig.count(c.spawned), c.perShot);
    }
}

TEST_P(GunFamily, AnEmptiedMagazineReloadsItselfAndFiresAgain) {
    const GunCase& c = GetParam();
    // Overrides the rig's 30 rounds, so the first shot empties the magazine.
    game::GunScriptBase* gun = rig.load(c.type, fieldsFor(c, R"("ammo": 1)"), c.pellets);
    rig.te.frames(30);
    pull(rig, c);
    rig.te.frames(1);
    letGo(rig, c);
    rig.te.frames(1);
    EXPECT_EQ(gun->currentAmmo, 0);
    EXPECT_TRUE(gun->outOfAmmo);
    EXPECT_EQ(rig.text("Weapon"), launcher(c) ? "TEST GUN" : "OUT OF AMMO")
        << "the launchers keep their name";
    // The second pull comes before the auto reload delay has run out, so it meets an empty
    // magazine and the clone count must stay at one shot's worth.
    pull(rig, c);
    rig.te.frames(3);
    letGo(rig, c);
    EXPECT_EQ(rig.count(c.spawned), c.perShot) << "an empty gun does not fire";
    // Drops a tap the empty gun may not have used up; left set, it could fire the refilled round
    // and upset the counts below.
    rig.button().Clicked = false;
    // The wait must end after the delay but before the reload state does. The magazine is expected
    // to be full already while that state is still playing.
    rig.te.seconds(0.55);  // autoReloadDelay 0.5
    EXPECT_TRUE(rig.anim().isInState(c.reloadState)) << rig.anim().currentState().name();
    EXPECT_EQ(gun->currentAmmo, 1);
    EXPECT_FALSE(gun->outOfAmmo);
    rig.te.seconds(3.5);  // the longest reload state ends
    EXPECT_FALSE(gun->isReloading);
    pull(rig, c);
    rig.te.frames(1);
    letGo(rig, c);
    rig.te.frames(1);
    // The first shot's clones are still in the scene and are counted again, so the shotgun must
    // show 5 + 5 = 10.
    EXPECT_EQ(rig.count(c.spawned), 2 * c.perShot) << "ready again after the reload";
}

// The lambda names each instance after its gun type, as in
// EachGun/GunFamily.<test>/HandgunScriptTAMO. GoogleTest needs these names to be unique and made
// of letters, digits and underscores, so a type can appear only once in kGuns.
INSTANTIATE_TEST_SUITE_P(EachGun, GunFamily, ::testing::ValuesIn(kGuns),
                         [](const auto& p) { return std::string(p.param.type); });

// The reload key, per gun: which state it plays with rounds left and which sound goes with it.
struct ReloadKeyCase {
    const char* type;
    const char* state;  // null: the gun has no reload key
    // Not looked at when state is null, because the test returns before the sound check.
    bool playsSound;
};
std::ostream& operator<<(std::ostream& o, const ReloadKeyCase& c) {
    return o << c.type;
}

struct ReloadKey : ::testing::TestWithParam<ReloadKeyCase> {
    gunrig::Rig rig;
};

TEST_P(ReloadKey, RWithAFullMagazineStillReloads) {
    const ReloadKeyCase& c = GetParam();
    // SoundClips is merged member by member in gunrig::scene(), so these two clips join the rig's
    // shoot, take-out, holster and aim sounds and do not replace them.
    game::GunScriptBase* gun = rig.load(
        c.type,
        R"({"SoundClips": {"reloadSoundAmmoLeft": "reload_ammo_left", "reloadSound": "reload_shell"}})");
    rig.te.frames(2);
    rig.tapKey(rs::Key::R);
    rig.te.frames(1);
    auto& main = rig.at<rs::AudioSource>("Gun/Main");
    if (!c.state) {
        EXPECT_FALSE(gun->isReloading) << "no reload key";
        return;
    }
    EXPECT_TRUE(rig.anim().isInState(c.state)) << rig.anim().currentState().name();
    EXPECT_TRUE(gun->isReloading);
    // Checked both ways: the guns that go into "Reload Open" must not have played a one-shot on
    // the main source by now.
    EXPECT_EQ(main.oneShotCount() > 0, c.playsSound);
    // The magazine was full when R was pressed, so the reload may neither add rounds nor take any
    // away.
    EXPECT_EQ(gun->currentAmmo, 30);
}

INSTANTIATE_TEST_SUITE_P(EachGun, ReloadKey,
                         ::testing::Values(ReloadKeyCase{"AutomaticGunScriptTAMO", "Reload Ammo Left", true},
                                           ReloadKeyCase{"HandgunScriptTAMO", "Reload Ammo Left", true},
                                           ReloadKeyCase{"PumpShotgunScriptTAMO", "Reload Open", false},
                                           ReloadKeyCase{"SniperScriptTAMO", "Reload Ammo Left", true},
                                           ReloadKeyCase{"BoltActionSniperScriptTAMO", "Reload Open", false},
                                           ReloadKeyCase{"GrenadeLauncherScriptTAMO", nullptr, false},
                                           ReloadKeyCase{"RocketLauncherScriptTAMO", nullptr, false}),
                         [](const auto& p) { return std::string(p.param.type); });

// Each gun's type table takes only its own vocabulary.
TEST(GunFields, EachGunDeclaresOnlyItsOwnFields) {
    struct Row {
        const char* type;
        std::vector<const char*> has, lacks;
    };
    // Field names are matched with their exact case, and the case differs between guns:
    // enableMuzzleflash on the automatic is enableMuzzleFlash on the pump shotgun, and aimFOV on
    // the snipers is aimFov on the rocket launcher.
    const Row rows[] = {
        {"AutomaticGunScriptTAMO",
         {"fireRate", "scope1", "scope4", "silencer", "bulletInMagRenderer", "enableMuzzleflash",
          "muzzleflashLight"},
         {"isShooting", "enableMuzzleFlash", "aimbtn"}},
        {"HandgunScriptTAMO",
         {"scope2", "scope3", "sliderBackTimer", "hasStartedSliderBack"},
         {"scope1", "scope4", "fireRate", "lastFired"}},
        {"PumpShotgunScriptTAMO",
         {"isShooting", "enableMuzzleFlash", "muzzleFlashLight", "fireRate"},
         {"silencer", "bulletInMagRenderer", "showBulletInMagDelay"}},
        {"SniperScriptTAMO",
         {"aimFOV", "scopeRenderMaterial", "fadeColor", "defaultColor", "bulletInMagRenderer", "aimbtn"},
         {"scope1", "ironSights", "isShooting"}},
        {"BoltActionSniperScriptTAMO",
         {"aimFOV", "isShooting", "silencer", "aimbtn"},
         {"bulletInMagRenderer", "ironSights"}},
        {"GrenadeLauncherScriptTAMO",
         {"scope1", "ironSights", "ammo"},
         {"storedWeaponName", "silencer", "fireRate", "autoReload", "bulletForce"}},
        {"RocketLauncherScriptTAMO",
         {"aimFov", "projectileRenderer", "showProjectileDelay"},
         {"scope1", "ironSights", "WeaponAttachmentRenderers", "autoReload"}},
    };
    for (const Row& r : rows) {
        const rs::TypeInfo* t = rs::TypeRegistry::get().find(r.type);
        // Stops the whole test when a type is not registered, since the field lookups below go
        // through this pointer.
        ASSERT_NE(t, nullptr) << r.type;
        for (const char* f : r.has) EXPECT_NE(t->field(f), nullptr) << r.type << " has " << f;
        for (const char* f : r.lacks) EXPECT_EQ(t->field(f), nullptr) << r.type << " lacks " << f;
    }
}

TEST(GunFields, DefaultsThatDifferAcrossTheFamily) {
    gunrig::Rig rig;
    struct Row {
        const char* type;
        int ammo;
        bool flash, sparks;
        float grenadeDelay;
    };
    // A scene value of ammo is given by the rig; the launchers' own default is 1.
    const Row rows[] = {{"AutomaticGunScriptTAMO", 0, true, true, 0.35f},
                        {"PumpShotgunScriptTAMO", 0, false, false, 0.35f},
                        {"SniperScriptTAMO", 0, false, false, 0.0f},
                        {"BoltActionSniperScriptTAMO", 0, false, false, 0.35f},
                        {"GrenadeLauncherScriptTAMO", 1, false, false, 0.35f},
                        {"RocketLauncherScriptTAMO", 1, false, false, 0.0f}};
    for (const Row& r : rows) {
        // Makes the bare component with no scene data applied, so the values read are the type's
        // own defaults. The pointer g owns it, and gun is valid only within this turn of the loop.
        auto g = rs::TypeRegistry::get().find(r.type)->instantiate();
        auto* gun = static_cast<game::GunScriptBase*>(g.get());
        EXPECT_EQ(gun->ammo, r.ammo) << r.type;
        EXPECT_EQ(gun->enableMuzzleflash, r.flash) << r.type;
        EXPECT_EQ(gun->enableSparks, r.sparks) << r.type;
        EXPECT_FLOAT_EQ(gun->grenadeSpawnDelay, r.grenadeDelay) << r.type;
    }
}

}  // namespace
