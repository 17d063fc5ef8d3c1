// Shooting the practice figures of the first level as a player does: from the helicopter's
// seat in the "Game" scene, the crosshair on a figure's middle and a clear line to it, one tap of
// the fire button fires one pistol bullet, and that bullet fells the figure. Once every figure is
// down the level is won.
#include <gtest/gtest.h>

#include <vector>

#include "game/common/settings_keys.h"
#include "game/fpweapons/gun_script_base.h"
#include "game/level/helicopter.h"
#include "game/level/target_enemy.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/rendering/rendering.h"
#include "platform/ui/ui.h"
#include "support/test_engine.h"

namespace {

struct Seat {
    rstest::TestEngine te;
    rs::Engine& e = te.engine();

    Seat() {
        e.settings().setInt(game::keys::Level, 0);
        e.settings().setInt(game::keys::Player, 0);  // the rookie and the handgun
        std::string error;
        EXPECT_TRUE(e.scenes().loadNow("Game", &error)) << error;
        te.seconds(2.6);  // the floors wake their figures at 2 s
        // Held still, so the only motion between aiming and the shot is the bullet's.
        e.find("Helicopter")->getComponent<game::Helicopter>()->speed = 0;
    }
    rs::Transform& eye() { return rs::Camera::main(e)->transform(); }
    rs::Transform& arms() { return *eye().parent(); }
    game::GunScriptBase& gun() { return *e.findObjectOfType<game::GunScriptBase>(); }
    std::vector<game::TargetEnemy*> figures() { return e.findObjectsOfType<game::TargetEnemy>(); }
    static rs::Vec3 middle(game::TargetEnemy& f) { return f.getComponent<rs::Collider>()->bounds().center; }

    // True when a ray from `from` along `dir` meets the figure before anything else.
    bool clear(const rs::Vec3& from, const rs::Vec3& dir, game::TargetEnemy& f) {
        rs::RaycastHit hit;
        rs::QueryFilter solid;
        solid.triggers = rs::QueryTriggers::Ignore;
        return rs::PhysicsWorld::of(e)->raycast(from, dir, hit, 100, solid) && hit.entity() == &f.entity();
    }

    // Turns the helicopter to a heading from which the figure is in the open, and the crosshair
    // onto the figure's middle.
    bool aimAt(game::TargetEnemy& f) {
        rs::Transform& heli = e.find("Helicopter")->transform();
        for (float heading = 0; heading < 360; heading += 7.5f) {
            if (heading >= 19 && heading <= 31) continue;  // the descent window
            heli.setEulerAngles({0, heading, 0});
            te.frames(1);
            const rs::Vec3 dir = glm::normalize(middle(f) - eye().position());
            arms().setRotation(rs::math::lookRotation(dir));
            te.frames(2);
            rs::PhysicsWorld::of(e)->syncTransforms();
            const rs::Vec3 look = eye().forward();
            rs::Entity* muzzle = gun().Spawnpoints.firstBulletSpawnPoint();
            if (glm::dot(look, dir) > 0.9999f && clear(eye().position(), look, f) &&
                clear(muzzle->transform().position(), muzzle->transform().forward(), f))
                return true;
        }
        return false;
    }

    void tapFire() {
        const rs::PixelRect r = e.find("HUD/FireButton")->getComponent<rs::RectTransform>()->screenRect();
        const rs::Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
        e.input().touchDown(0, at);
        te.frames(2);
        e.input().touchUp(0, at);
        te.frames(1);
    }
};

TEST(FigureShots, OneAimedPistolShotFellsEachFigureOfTheFirstLevel) {
    Seat seat;
    std::vector<game::TargetEnemy*> figures = seat.figures();
    ASSERT_EQ(figures.size(), 2u) << "the first level's two figures are up";
    for (game::TargetEnemy* f : figures) {
        rs::Ref<game::TargetEnemy> figure(f);
        SCOPED_TRACE(f->entity().name());
        ASSERT_TRUE(seat.aimAt(*f)) << "some heading gives a clear line";
        const int before = seat.gun().currentAmmo;
        seat.tapFire();
        EXPECT_EQ(seat.gun().currentAmmo, before - 1) << "one tap, one bullet";
        seat.te.seconds(0.3);
        ASSERT_TRUE(figure);
        EXPECT_GE(figure->randomDeath, 1) << "the bullet felled the figure";
        seat.te.seconds(0.5);  // the handgun is ready again
    }
    seat.te.seconds(2.5);
    EXPECT_EQ(seat.e.scenes().activeName(), "GameWin");
}

}  // namespace
