// The first-person rig as the "Game" scene ships it: the chosen character is a tagged body with
// the controller, the look field is the entity "CameraLook" over the right two thirds, and the
// fire button launches bullets and casings from the chosen character's gun (the rookie's handgun
// fires once per tap).
#include <gtest/gtest.h>

#include "game/controls/fixed_touch_field.h"
#include "game/controls/fps_controller_tamo.h"
#include "game/controls/shoot_button.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "support/test_engine.h"

namespace {

TEST(FpRigScene, TheChosenCharacterLooksAndFires) {
    rstest::TestEngine te;
    std::string error;
    ASSERT_TRUE(te->scenes().loadNow("Game", &error)) << error;
    te.frames(2);
    rs::Entity* player = te->findWithTag("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->name(), "Player_rookie");
    auto* c = player->getComponent<game::FPSControllerTAMO::FpsControllerTAMO>();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->ftf.get(), nullptr);
    EXPECT_EQ(c->ftf->entity().name(), "CameraLook");
    const rs::PixelRect r = c->ftf->entity().getComponent<rs::RectTransform>()->screenRect();
    EXPECT_NEAR(r.x, 1280 / 3.0f, 2);
    EXPECT_NEAR(r.x + r.width, 1280, 1);

    auto count = [&](const char* name) {
        int n = 0;
        te->forEachEntity([&](rs::Entity& x) { n += x.name() == name; });
        return n;
    };
    const rs::PixelRect fire = te->find("HUD/FireButton")->getComponent<rs::RectTransform>()->screenRect();
    EXPECT_GE(fire.width, 120) << "big enough for a thumb";
    const rs::Vec2 onFire{fire.x + fire.width / 2, fire.y + fire.height / 2};
    int shotsSeen = 0;
    for (int tap = 0; tap < 3; ++tap) {
        te->input().touchDown(0, onFire);
        te.frames(2);
        EXPECT_TRUE(te->find("HUD/FireButton")->getComponent<game::ShootButton>()->Pressed);
        te->input().touchUp(0, onFire);
        te.frames(2);
        shotsSeen += count("Bullet (Clone)") > 0;  // a bullet is gone once it meets the tower
        te.seconds(0.4);
    }
    EXPECT_EQ(shotsSeen, 3);
    EXPECT_GE(count("Casing (Clone)"), 3);
    EXPECT_EQ(te->find("Helicopter/Seat/Player_rookie/Arms/FPCamera")->tag(), "MainCamera");
}

}  // namespace
