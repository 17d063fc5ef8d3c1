// The bullet pool over a long fight, and bullet flight at different frame rates.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "game/enemy/kv_destroy_timer.h"
#include "kit_fixture.h"

namespace {

using kitrig::Json;

// The tests load a scene through the rig, fire with Shoot(), step the engine by hand and then read
// the weapon's pool directly. GameBullets holds the slots, ActualGameBullet picks the slot of the
// next shot, and pooled bullets hang under BulletsParent. A pooled bullet ends by being
// deactivated and is launched again later, while one outside a pool is destroyed. At a hit the
// trail is detached and lives on under its own timer, so bullet and trail are checked separately.
// Tests that load several scenes on one rig fetch the weapon and bullet anew after each load.
struct Pool : ::testing::Test {
    kitrig::Rig rig;
};

TEST_F(Pool, AThousandShotsNeitherGrowThePoolNorLeakAndEveryBulletReturns) {
    // A soldier's rifle, unlimited magazines, firing ten times a second at a wall 20 ahead.
    game::KvWeapon& w = rig.load({{"Clips", -1}, {"ReloadTime", 0.5}, {"BulletSpeed", 1}},
                                 Json::array({kitrig::wall("Wall", "Untagged", 20)}));
    ASSERT_EQ(w.GameBullets.size(), 10u);
    // Copied before the first shot, so the comparison at the end catches a slot that was refilled
    // with a new entity, which a check of the size alone would miss.
    const std::vector<rs::Ref<rs::Entity>> slots = w.GameBullets;
    const size_t before = rig.e.entityCount();
    int shots = 0;
    for (int frame = 0; shots < 1000; ++frame) {
        // Six frames of 1/60 s make the tenth of a second between shots. Turns that fall into a
        // reload are skipped without counting, so the loop ends on shots fired and not on frames
        // run.
        if (frame % 6 == 0 && !w.Reloading && w.ActualBullets > 0) {
            w.Shoot();
            ++shots;
        }
        rig.frames(1);
        // Checked after every frame, because a pool that grew for a moment and shrank again would
        // pass a check at the end.
        ASSERT_LE(rig.activeBullets(), 10);
    }
    // At 1 unit a frame the wall 20 ahead is about a third of a second away, so the last bullets
    // have landed by then.
    rig.te.seconds(1);
    EXPECT_EQ(w.GameBullets, slots) << "the same ten bullets, never replaced";
    EXPECT_EQ(rig.activeBullets(), 0) << "every bullet came back";
    EXPECT_EQ(rig.count("Rifle_Bullet_"), 10);
    for (const auto& b : slots) EXPECT_EQ(b->transform().parent(), &w.BulletsParent->transform());
    // Each hit leaves exactly one impact effect and one decal (the scene's effects clean up
    // after themselves); nothing else was created.
    EXPECT_EQ(rig.count("Impact"), 1000);
    EXPECT_EQ(rig.count("Decal"), 1000);
    // 1000 impacts plus 1000 decals; a single leaked bullet, trail or helper entity would break
    // the sum.
    EXPECT_EQ(rig.e.entityCount(), before + 2000);
    // The trails wait beside the pool for their bullets' next launch.
    EXPECT_EQ(rig.count("Trail"), 10);
    for (const auto& b : slots) {
        rs::Entity* trail = b->getComponent<game::KvBullet>()->DetachOnDie[0].get();
        ASSERT_NE(trail, nullptr);
        EXPECT_TRUE(trail->transform().isChildOf(w.BulletsParent->transform()));
    }
}

TEST_F(Pool, ARingSlotStillInFlightIsTakenBackAndRelaunched) {
    game::KvWeapon& w = rig.load({{"Bullets", 3}, {"Clips", -1}});
    for (int i = 0; i < 3; ++i) {
        w.Shoot();
        rig.frames(2);
    }
    rs::Entity& first = *w.GameBullets[0];
    const float flown = first.transform().position().z;
    EXPECT_GT(flown, 5);
    w.Reload();
    // Long enough to finish the reload but well inside the bullet's life of 3 s, so slot 0 is
    // still flying when the fourth shot comes round to it.
    rig.te.seconds(1.1);
    w.Shoot();
    EXPECT_TRUE(first.activeInHierarchy());
    // No frame runs between the shot and these checks, so position and time to live are still the
    // exact launch values.
    EXPECT_NEAR(first.transform().position().z, 0.5f, 1e-4f) << "back at the muzzle";
    // A bullet that flies by its own steps and hits by its ray stays out of the physics world.
    EXPECT_FALSE(first.getComponent<rs::Collider>()->enabled());
    EXPECT_FALSE(first.getComponent<rs::Rigidbody>()->enabled());
    EXPECT_FLOAT_EQ(first.getComponent<game::KvBullet>()->timeToLive, 3);
}

TEST_F(Pool, AnExpiredBulletIsDeactivatedWithoutAnyEffectAndItsNextLaunchIsFresh) {
    game::KvWeapon& w = rig.load({{"bulletTimeToLive", 0.5}});
    w.Shoot();
    rs::Entity& b = *w.GameBullets[0];
    rig.te.seconds(0.6);
    EXPECT_FALSE(b.activeSelf());
    EXPECT_FALSE(b.destroyed());
    EXPECT_EQ(rig.count("Impact"), 0);
    auto* bullet = b.getComponent<game::KvBullet>();
    // Set by hand as a leftover of an earlier flight; the next launch has to clear it.
    bullet->alreadyDestroyed = true;
    auto* trail = bullet->DetachOnDie[0]->getComponent<rs::TrailRenderer>();
    // Without points in the trail here, the zero after the relaunch would prove nothing.
    ASSERT_GT(trail->pointCount(), 0);
    // Points the ring back at slot 0; otherwise the shot would take another bullet and the checks
    // below would look at an idle one.
    w.ActualGameBullet = 0;
    w.Shoot();
    EXPECT_FALSE(bullet->alreadyDestroyed);
    EXPECT_EQ(trail->pointCount(), 0) << "the trail does not stretch back from where it was";
}

TEST_F(Pool, ATrailLeftBehindFadesOutOfTheSceneAndComesBackWithItsBullet) {
    game::KvWeapon& w = rig.load({{"Bullets", 1}}, Json::array({kitrig::wall("Wall", "Untagged", 10)}));
    rs::Entity& bullet = *w.GameBullets[0];
    rs::Entity& trail = *bullet.getComponent<game::KvBullet>()->DetachOnDie[0];
    auto* timer = trail.getComponent<game::KvDestroyTimer>();
    ASSERT_NE(timer, nullptr) << "given at pool set-up";
    EXPECT_TRUE(timer->UseObjectPooling);
    // Off while the trail rides on its bullet, so that its time only runs once it is left behind.
    EXPECT_FALSE(timer->enabled());
    w.Shoot();
    rig.te.seconds(0.5);
    EXPECT_EQ(trail.transform().parent(), &w.BulletsParent->transform()) << "left behind at the hit";
    EXPECT_TRUE(timer->enabled());
    EXPECT_FLOAT_EQ(timer->DestroyTime, 10);
    // The timer started at the hit, somewhere in the half second before, so 10.1 s more is past
    // its 10 s in either case.
    rig.te.seconds(10.1);
    EXPECT_FALSE(trail.activeSelf()) << "its timer put it away";
    EXPECT_FALSE(trail.destroyed());
    w.Shoot();  // reloaded long since
    EXPECT_TRUE(trail.activeInHierarchy()) << "back on, or the bullet would fly without its trail for good";
    EXPECT_EQ(trail.transform().parent(), &bullet.transform());
    EXPECT_FALSE(timer->enabled());
    EXPECT_EQ(timer->Timer, 0) << "counts from zero at its next hit";
}

TEST_F(Pool, ABulletCoversTheSameDistancePerSecondAtEveryFrameRate) {
    for (float fps : {20.0f, 30.0f, 60.0f, 144.0f}) {
        SCOPED_TRACE(fps);
        game::KvWeapon& w = rig.load({{"BulletSpeed", 0.5}, {"bulletTimeToLive", 5}});
        w.Shoot();
        rs::Entity& b = *w.GameBullets[0];
        const rs::Vec3 start = b.transform().position();
        rig.te.seconds(1, 1.0f / fps);
        // 0.5 units a frame at 60 frames a second: 30 units a second.
        EXPECT_NEAR(glm::length(b.transform().position() - start), 30, 30 / fps + 0.01f);
    }
}

TEST_F(Pool, AtEveryFrameRateABulletStopsAtTheWallItMeets) {
    for (float fps : {20.0f, 30.0f, 60.0f, 144.0f}) {
        SCOPED_TRACE(fps);
        game::KvWeapon& w =
            rig.load({{"BulletSpeed", 3}}, Json::array({kitrig::wall("Wall", "Untagged", 30)}));
        w.Shoot();
        // Speed 3 is 180 units a second, or 9 units in one step at 20 frames a second, so a bullet
        // that only tested its end position could jump over the wall.
        rig.te.seconds(1, 1.0f / fps);
        EXPECT_EQ(rig.activeBullets(), 0);
        ASSERT_EQ(rig.count("Impact"), 1);
        rs::Entity* impact = nullptr;
        rig.e.forEachEntity([&](rs::Entity& x) {
            if (x.name().rfind("Impact", 0) == 0) impact = &x;
        });
        EXPECT_NEAR(impact->transform().position().z, 29.75f, 1e-3f) << "the effect is at the hit point";
    }
}

TEST_F(Pool, BulletsCopiedOutsideAPoolAreDestroyedWhenTheyEnd) {
    // A gun that copies the template itself, and a weapon without pooling.
    rig.load({{"usePooling", false}}, Json::array({kitrig::wall("Wall", "Untagged", 10)}));
    game::KvWeapon& w = rig.weapon();
    w.Shoot();
    rs::Entity& loose =
        rig.e.instantiate(rig.e.scenes().templatePrototype("kit/bullet"), {0, 1, 0}, rs::math::kIdentity);
    // The handle reads null once the entity is destroyed; the plain reference must not be used
    // after the frames below.
    rs::Ref<rs::Entity> looseRef = &loose;
    EXPECT_TRUE(loose.getComponent<game::KvBullet>()->usePooling) << "the template's default";
    // The flag alone does not decide how a bullet ends: this copy has usePooling set but belongs
    // to no pool, so it is destroyed.
    EXPECT_FALSE(loose.getComponent<game::KvBullet>()->pooled());
    EXPECT_EQ(rig.activeBullets(), 2);
    rig.te.seconds(0.5);
    EXPECT_EQ(rig.activeBullets(), 0);
    EXPECT_FALSE(looseRef) << "destroyed, not left deactivated";
    EXPECT_EQ(rig.count("Bullet"), 0);
    // Their trails stay behind for a while and then go too.
    EXPECT_EQ(rig.count("Trail"), 2);
    rig.te.seconds(10);
    // The count includes inactive entities, so zero means destroyed and not merely put away.
    EXPECT_EQ(rig.count("Trail"), 0);
}

}  // namespace
