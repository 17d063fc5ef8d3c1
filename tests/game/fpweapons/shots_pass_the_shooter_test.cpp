// Every shop character fires steeply down from the helicopter's seat in the "Game" scene, at the
// rig's lowest look angle: its bullets, pellets or rocket leave without touching the shooter's own
// body, so nothing glances off it and no rocket bursts in the shooter's face.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/common/settings_keys.h"
#include "game/controls/fps_controller_tamo.h"
#include "game/level/helicopter.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/rendering/rendering.h"
#include "platform/ui/ui.h"
#include "support/test_engine.h"

namespace game {

// Counts the shots that touch the shooter's body.
class ShooterBodyProbe : public rs::Component {
public:
    int hits = 0;
    void onCollisionEnter(const rs::Collision& c) override {
        // Ejected casings may well land on the shooter; shots may not.
        if (c.collider() && c.collider()->entity().name() != "Casing (Clone)") ++hits;
    }
};

RS_COMPONENT(ShooterBodyProbe, "ShooterBodyProbeTest") {}

}  // namespace game

namespace {

const char* const kCharacters[] = {"Player_rookie", "Player_striker", "Player_brute",
                                   "Player_ghost",  "Player_hunter",  "Player_rocketeer"};

struct ShotsPassTheShooter : ::testing::TestWithParam<int> {};

TEST_P(ShotsPassTheShooter, FiredSteeplyDownTheyMissTheShootersBody) {
    const int k = GetParam();
    const float dt = 1.0f / 30;
    rstest::TestEngine te;
    rs::Engine& e = te.engine();
    e.settings().setInt(game::keys::Player, k);
    std::string error;
    ASSERT_TRUE(e.scenes().loadNow("Game", &error)) << error;
    te.seconds(1.5, dt);  // the gun is out
    e.find("Helicopter")->getComponent<game::Helicopter>()->speed = 0;
    rs::Entity* body = e.findWithTag("Player");
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->name(), kCharacters[k]);
    auto* probe = body->addComponent<game::ShooterBodyProbe>();

    // Facing out of the seat and down as far as the rig lets the arms go.
    auto* controller = body->getComponent<game::FPSControllerTAMO::FpsControllerTAMO>();
    const float down = -controller->minVerticalAngle - 0.5f;
    rs::Transform& eye = rs::Camera::main(e)->transform();
    eye.parent()->setRotation(body->transform().rotation() * rs::math::angleAxis(down, rs::Vec3(1, 0, 0)));
    te.frames(2);
    ASSERT_LT(eye.forward().y, -std::sin(glm::radians(down - 1.0f))) << "looking steeply down";

    const size_t logBefore = e.log().lines().size();
    const rs::PixelRect r = e.find("HUD/FireButton")->getComponent<rs::RectTransform>()->screenRect();
    const rs::Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
    e.input().touchDown(0, at);
    te.frames(3);
    e.input().touchUp(0, at);
    te.seconds(1.0, dt);

    EXPECT_EQ(probe->hits, 0) << "no shot touched the shooter";
    for (size_t i = logBefore; i < e.log().lines().size(); ++i)
        EXPECT_NE(e.log().lines()[i].text, "Collides with player");
    e.forEachEntity([&](rs::Entity& x) {
        if (x.name() == "Explosion (Clone)") {
            EXPECT_GT(glm::distance(x.transform().position(), eye.position()), 5.0f)
                << "the rocket burst far below, not in the shooter's face";
        }
    });
}

INSTANTIATE_TEST_SUITE_P(EveryShopCharacter, ShotsPassTheShooter, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(kCharacters[i.param]);
                         });

}  // namespace
