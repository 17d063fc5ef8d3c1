// The autoplay bot in a level: it picks the nearest target it can see, turns to it and fires
// the gun through the HUD's fire button.
#include <gtest/gtest.h>

#include "game/level/autoplay_bot.h"
#include "gun_fixture.h"

namespace {

TEST(AutoplayBot, TurnsToTheNearestVisibleTargetAndFires) {
    gunrig::Rig rig;
    // Nearest, but behind a wall; then a visible one to the right.
    gunrig::Extras extras{"MainCamera",
                          {R"({"name": "Hidden", "tag": "Target", "position": [0, 0, 6],
                               "components": [{"type": "BoxCollider"}]})",
                           R"({"name": "Wall", "position": [0, 0, 3],
                               "components": [{"type": "BoxCollider", "size": [4, 4, 0.2]}]})",
                           R"({"name": "Seen", "tag": "Target", "position": [8, 0, 8],
                               "components": [{"type": "BoxCollider"}]})"}};
    rig.te.loadScene(gunrig::scene("AutomaticGunScriptTAMO", R"({"fireRate": 5})", 1, extras));
    rs::Entity& bot = rig.e.createEntity("Bot");
    auto* b = bot.addComponent<game::AutoplayBot>();
    rig.te.frames(2);
    rs::Vec3 aim{0};
    EXPECT_EQ(b->nearestVisibleTarget({0, 0, 0}, aim), rig.e.find("Seen"));
    rig.te.seconds(2);
    const rs::Vec3 f = rig.e.find("Cam")->transform().forward();
    EXPECT_GT(glm::dot(f, glm::normalize(rs::Vec3(8, 0, 8))), 0.99f) << "turned to the visible target";
    EXPECT_GT(rig.count("Bullet"), 3) << "and fires";
}

}  // namespace
