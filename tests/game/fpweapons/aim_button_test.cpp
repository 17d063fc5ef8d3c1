// The on-screen aim button in the "Game" scene: only the two scoped rifles carry one, it sits
// beside FIRE without covering FIRE or a HUD text on a 16:9, a 20:9 and a 4:3 screen, and a
// finger on it aims the rifle (zoom, lens, animator) while a second finger fires.
#include <gtest/gtest.h>

#include "game/controls/aim_button.h"
#include "game/controls/fixed_touch_field.h"
#include "game/controls/shoot_button.h"
#include "game/fpweapons/sniper_script_tamo.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "support/test_engine.h"

namespace {

struct Character {
    int index;  // the stored "Player"
    const char* name;
    bool scoped;
};

rs::PixelRect rectOf(rs::Entity& e) {
    return e.getComponent<rs::RectTransform>()->screenRect();
}
bool overlap(const rs::PixelRect& a, const rs::PixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
rs::Vec2 centre(const rs::PixelRect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

TEST(AimButton, OnlyTheScopedRiflesHaveOneAndItAimsThem) {
    const Character characters[] = {{0, "rookie", false}, {1, "striker", false}, {2, "brute", false},
                                    {3, "ghost", true},   {4, "hunter", true},   {5, "rocketeer", false}};
    for (const Character& c : characters) {
        rstest::TestEngine te;
        te->settings().setInt("Player", c.index);
        std::string error;
        ASSERT_TRUE(te->scenes().loadNow("Game", &error)) << error;
        te.frames(2);
        auto* gun = te->findObjectOfType<game::GunScriptBase>();
        ASSERT_NE(gun, nullptr) << c.name;
        game::AimButton* aim = te->findObjectOfType<game::AimButton>();
        ASSERT_EQ(aim != nullptr, c.scoped) << c.name;
        if (!aim) continue;
        EXPECT_EQ(gun->aimbtn.get(), aim) << c.name;
        auto* rifle = dynamic_cast<game::SniperScriptTAMO*>(gun);
        ASSERT_NE(rifle, nullptr) << c.name;
        rs::Camera* camera = gun->gunCamera.get();
        ASSERT_NE(camera, nullptr) << c.name;

        // Beside FIRE, smaller, and clear of FIRE and of every HUD text, at three screen shapes.
        rs::Entity& fireEntity = *te->find("HUD/FireButton");
        for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{1024, 768}}) {
            te->setScreenSize(w, h);
            te.frames(1);
            const rs::PixelRect a = rectOf(aim->entity()), fire = rectOf(fireEntity);
            EXPECT_LT(a.width, fire.width) << c.name << " " << w << "x" << h;
            EXPECT_FALSE(overlap(a, fire)) << c.name << " " << w << "x" << h;
            EXPECT_LT(a.x + a.width, fire.x) << "left of FIRE";
            EXPECT_TRUE(a.y < fire.y + fire.height && fire.y < a.y + a.height) << "level with FIRE";
            // Init-captures: clang 14 cannot capture a structured binding by name.
            te->forEachEntity([&, w = w, h = h](rs::Entity& e) {
                const rs::Text* text = e.getComponent<rs::Text>();
                if (!text || !e.activeInHierarchy() || text->text.empty()) return;
                if (e.transform().isChildOf(aim->transform()) ||
                    e.transform().isChildOf(fireEntity.transform()))
                    return;
                EXPECT_FALSE(overlap(a, rectOf(e))) << c.name << " " << w << "x" << h << ": " << e.path();
            });
        }
        te->setScreenSize(1280, 720);
        te.frames(1);

        // One thumb on AIM: the rifle aims, and the look field under it stays untouched.
        const rs::Vec2 onAim = centre(rectOf(aim->entity()));
        te->input().touchDown(0, onAim);
        te.seconds(0.5);
        EXPECT_TRUE(aim->Pressed) << c.name;
        EXPECT_FALSE(te->find("HUD/CameraLook")->getComponent<game::FixedTouchField>()->Pressed) << c.name;
        EXPECT_TRUE(gun->isAiming) << c.name;
        EXPECT_NEAR(camera->fieldOfView, rifle->aimFOV, 0.05f) << c.name;
        EXPECT_TRUE(gun->anim->getBool("Aim")) << c.name;
        ASSERT_NE(rifle->scopeRenderMaterial.get(), nullptr);
        EXPECT_EQ(rifle->scopeRenderMaterial->color(), rifle->defaultColor) << c.name << ": the lens shows";

        // The other thumb on FIRE: an aimed shot, once the rifle's fire interval has run.
        te.seconds(1.0 / gun->fireRate);
        const int before = gun->currentAmmo;
        te->input().touchDown(1, centre(rectOf(fireEntity)));
        te.frames(2);
        EXPECT_EQ(gun->currentAmmo, before - 1) << c.name;
        EXPECT_TRUE(gun->anim->isInState("Aim Fire")) << c.name;
        te->input().touchUp(1, centre(rectOf(fireEntity)));

        // Lifting AIM ends the aim.
        te->input().touchUp(0, onAim);
        te.seconds(0.5);
        EXPECT_FALSE(aim->Pressed) << c.name;
        EXPECT_FALSE(gun->isAiming) << c.name;
        EXPECT_NEAR(camera->fieldOfView, gun->defaultFov, 0.05f) << c.name;
        EXPECT_FALSE(gun->anim->getBool("Aim")) << c.name;
        EXPECT_EQ(rifle->scopeRenderMaterial->color(), rifle->fadeColor) << c.name;
        EXPECT_EQ(te->log().count(rs::LogLevel::Error), 0u) << c.name;
    }
}

}  // namespace
