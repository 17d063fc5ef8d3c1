// The shipped gun templates and the storm sky: each loads into a scene, fires what it should
// through its own trigger, and the sky's drop-down changes the skybox.
#include <gtest/gtest.h>

#include "game/fpweapons/gun_script_base.h"
#include "game/fpweapons/skybox_changer.h"
#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"
#include "platform/ui/ui.h"
#include "support/test_engine.h"

namespace {

// Each shipped gun is loaded into a small scene, given its trigger for one frame and judged by the
// copies and ammo that shot leaves; a second test works the storm sky's panel. A TemplateCase row
// feeds both the scene text and the expectations, so the two cannot drift apart. The gun needs its
// 90 frames before the press, and the ammo readout is checked over two frames because it trails
// the counter by one.
struct TemplateCase {
    const char* name;
    const char* type;
    bool mouse;           // fired with the primary mouse button, not the HUD's button
    const char* spawned;  // the copy a shot puts in the scene
    int perShot;
};
// GoogleTest finds this operator when it prints a parameter; without it a failing case would be
// shown as raw bytes.
std::ostream& operator<<(std::ostream& o, const TemplateCase& c) {
    return o << c.name;
}

struct GunTemplates : ::testing::TestWithParam<TemplateCase> {
    rstest::TestEngine te;
};

TEST_P(GunTemplates, LoadsAndFiresItsProjectile) {
    const TemplateCase& c = GetParam();
    // The text is joined around name and type: the handgun row gives the template "guns/handgun"
    // and the override key "#HandgunScriptTAMO". The overrides tie the gun to the button and
    // camera of this scene.
    te.loadScene(std::string(R"({"entities": [
        {"name": "Cam", "components": [{"type": "Camera"}]},
        {"name": "HUD", "children": [{"name": "Fire", "components": [{"type": "ShootButton"}]}]},
        {"template": "guns/)") +
                 c.name + R"(", "name": "Gun", "overrides": {"#)" + c.type +
                 R"(": {"shootbtn": "HUD/Fire#ShootButton", "gunCamera": "Cam#Camera"}}}]})");
    te.frames(90);
    auto* gun = te->find("Gun")->getComponent<game::GunScriptBase>();
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->currentAmmo, gun->ammo);
    EXPECT_FALSE(te->find("Gun/MuzzleLight")->getComponent<rs::Light>()->enabled()) << "off until a shot";
    rs::Transform* readout = te->find("Gun")->transform().find("GunHUD/TimeScale");
    ASSERT_NE(readout, nullptr);
    EXPECT_FALSE(readout->entity().activeSelf()) << "the time-scale readout is a tester's";
    auto* button = te->find("HUD/Fire")->getComponent<game::ShootButton>();
    if (c.mouse) te->input().pressKey(rs::Key::Mouse0);
    // The button flags are raised for every gun, the mouse ones included. Pressed drops again
    // after a single frame, so the counts below belong to one shot.
    button->Pressed = button->Clicked = true;
    te.frames(1);
    button->Pressed = false;
    if (c.mouse) te->input().releaseKey(rs::Key::Mouse0);
    // A copy carries its template's name plus " (Clone)", so "Bullet" is counted as "Bullet
    // (Clone)".
    int copies = 0;
    te->forEachEntity(
        [&](rs::Entity& e) { copies += e.name() == std::string(c.spawned) + " (Clone)" ? 1 : 0; });
    EXPECT_EQ(copies, c.perShot);
    // One round goes per shot, however many copies it makes: the shotgun leaves 6 bullets and
    // still loses 1.
    EXPECT_EQ(gun->currentAmmo, gun->ammo - 1);
    // The readout still shows the full count in the frame of the shot; the next frame brings it
    // down by one.
    EXPECT_EQ(te->find("Gun/GunHUD/Ammo")->getComponent<rs::Text>()->text, std::to_string(gun->ammo));
    te.frames(1);
    EXPECT_EQ(te->find("Gun/GunHUD/Ammo")->getComponent<rs::Text>()->text, std::to_string(gun->ammo - 1));
    EXPECT_EQ(te->log().count(rs::LogLevel::Error), 0u);
}

// The last argument names each test after its gun, and GoogleTest takes only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(
    Shipped, GunTemplates,
    ::testing::Values(TemplateCase{"automatic", "AutomaticGunScriptTAMO", false, "Bullet", 1},
                      TemplateCase{"handgun", "HandgunScriptTAMO", false, "Bullet", 1},
                      TemplateCase{"shotgun", "PumpShotgunScriptTAMO", false, "Bullet", 6},
                      TemplateCase{"sniper", "SniperScriptTAMO", true, "Bullet", 1},
                      TemplateCase{"boltsniper", "BoltActionSniperScriptTAMO", true, "Bullet", 1},
                      TemplateCase{"launcher", "GrenadeLauncherScriptTAMO", true, "LauncherProjectile", 1},
                      TemplateCase{"rocket", "RocketLauncherScriptTAMO", true, "Rocket", 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(StormSky, TheDropDownChangesTheSkyAndTheSpinButtonTurnsIt) {
    rstest::TestEngineOptions debug;
    debug.debug = true;  // the panel is a tester's
    rstest::TestEngine te(debug);
    te.loadScene(R"({"entities": [
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        {"template": "sky/storm", "name": "Sky",
         "overrides": {"Lightning#LightningScript": {"gunCamera": "Cam#Camera"}}}]})");
    te.frames(2);
    auto* dropdown = te->find("Sky/SettingsPanel/Panel/SkyboxDropdown")->getComponent<rs::Dropdown>();
    auto* changer = dropdown->entity().getComponent<game::SkyboxChanger>();
    // Values count from zero, so 2 selects the third entry of Skyboxes.
    dropdown->setValue(2);
    te.frames(1);
    rs::Material* sky = rs::renderSystem(te.engine())->skybox();
    ASSERT_NE(sky, nullptr);
    // The sky is the very material from the list, not a copy, so the pointer read here still shows
    // the rotation later on.
    EXPECT_EQ(sky, changer->Skyboxes[2].get());
    EXPECT_FLOAT_EQ(sky->getFloat("_Rotation"), 0);
    te->find("Sky/SettingsPanel/Panel/SpinButton")->getComponent<rs::Button>()->press();
    te.seconds(2);
    // The angle follows the engine's clock in degrees per second, with 0.05 allowing for about
    // three frames of lag.
    EXPECT_NEAR(sky->getFloat("_Rotation"), te->time().time(), 0.05);
    EXPECT_EQ(te->log().count(rs::LogLevel::Error), 0u);
}

}  // namespace
