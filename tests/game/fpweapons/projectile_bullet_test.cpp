// First-person bullets: the impact effect and flag each surface tag gets, the random removal
// after an untagged hit, and the pass-through rule for the player's own body.
#include <gtest/gtest.h>

#include "game/fpweapons/bullet_script.h"
#include "game/fpweapons/explosive_barrel_script.h"
#include "game/fpweapons/gas_tank_script.h"
#include "game/level/target_enemy.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

namespace {

// One bullet is fired at a wall whose tag and components the test picks; the effect copies, the
// wall's flags and the moment the bullet vanishes tell which rule acted. wall() loads a new scene
// and so must come before fire(), which makes the bullet in it. The template keeps its times far
// apart: 5 s of plain lifetime, 1 to 1.5 s after an untagged hit, and waits of 0.3 s for immediate
// removal. Each filled effect list has one entry, so the tag alone decides what appears.
const char* kBullet = R"({"name": "Bullet", "components": [
    {"type": "SphereCollider", "radius": 0.05},
    {"type": "Rigidbody", "mass": 0.02, "useGravity": false, "collisionDetection": 1},
    {"type": "BulletScript", "destroyAfter": 5, "destroyOnImpact": false, "minDestroyTime": 1, "maxDestroyTime": 1.5,
     "bloodImpactPrefabs": ["template:t/blood_fx"], "metalImpactPrefabs": ["template:t/metal_fx"],
     "dirtImpactPrefabs": ["template:t/dirt_fx"], "concreteImpactPrefabs": []}]})";

struct Bullets : ::testing::Test {
    rstest::TempContent content;
    std::unique_ptr<rstest::TestEngine> te;
    rs::Engine* e = nullptr;

    // No scene is loaded here; each test does that through wall().
    void SetUp() override {
        content.templ("t/bullet", kBullet);
        // Each effect is a bare entity named like its template, so "t/blood_fx" yields copies that
        // count("blood_fx") finds.
        for (const char* fx : {"blood_fx", "metal_fx", "dirt_fx"})
            content.templ(std::string("t/") + fx, std::string(R"({"name": ")") + fx + "\"}");
        rstest::TestEngineOptions o;
        o.contentDir = content.dir();
        te = std::make_unique<rstest::TestEngine>(o);
        e = &te->engine();
    }
    // A wall across the bullet's path at z = 3 with the given tag and components.
    void wall(const std::string& tag, const std::string& components = "") {
        // Extra components follow the collider, and the comma is added only when there are some,
        // as the JSON would not parse with a trailing one.
        te->loadScene(R"({"entities": [{"name": "Wall", "tag": ")" + tag + R"(", "position": [0, 1, 3],
            "components": [{"type": "BoxCollider", "size": [4, 4, 0.4]})" +
                      (components.empty() ? "" : ", " + components) + "]}]}");
        te->frames(1);
    }
    // By default the bullet flies level, since the template turns gravity off. The wall's near
    // face is at 2.8, so with a radius of 0.05 the bullet has 2.75 units to go, about 0.09 s at 30
    // units a second.
    rs::Entity& fire(rs::Vec3 from = {0, 1, 0}, rs::Vec3 velocity = {0, 0, 30}) {
        rs::Entity& b = e->instantiate(e->scenes().templatePrototype("t/bullet"), from, rs::math::kIdentity);
        b.getComponent<rs::Rigidbody>()->setVelocity(velocity);
        return b;
    }
    int count(const std::string& name) {
        int n = 0;
        e->forEachEntity([&](rs::Entity& x) { n += x.name() == name + " (Clone)"; });
        return n;
    }
};

TEST_F(Bullets, EachSurfaceTagGetsItsImpactAndTheBulletGoes) {
    struct Case {
        const char* tag;
        const char* fx;  // nullptr: none (an empty list, or no effect for the tag)
    };
    // Concrete expects no effect because the template's list for it is empty; the bullet must be
    // removed all the same.
    const Case cases[] = {
        {"Blood", "blood_fx"}, {"Metal", "metal_fx"}, {"Dirt", "dirt_fx"}, {"Concrete", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        wall(c.tag);
        rs::Ref<rs::Entity> bullet(&fire());
        te->seconds(0.3);
        EXPECT_FALSE(bullet) << "removed by the tag rule, long before its random timer";
        // All three effects are counted, so a wrong one fails the case as surely as a missing one.
        // The previous case's copies went with its scene.
        for (const char* fx : {"blood_fx", "metal_fx", "dirt_fx"})
            EXPECT_EQ(count(fx), c.fx && std::string(fx) == c.fx ? 1 : 0) << fx;
        if (c.fx) {
            rs::Entity* spawned = nullptr;
            e->forEachEntity([&](rs::Entity& x) {
                if (x.name() == std::string(c.fx) + " (Clone)") spawned = &x;
            });
            ASSERT_NE(spawned, nullptr);
            EXPECT_GT(glm::dot(spawned->transform().forward(), rs::Vec3(0, 0, -1)), 0.99f)
                << "looks along the surface normal, back at the shooter";
            EXPECT_NEAR(spawned->transform().position().z, 3 - 0.2f - 0.05f, 0.3f) << "where the bullet was";
        }
    }
}

TEST_F(Bullets, TaggedPropsAndTargetsGetTheirFlags) {
    wall("Target", R"({"type": "TargetEnemy"})");
    fire();
    te->seconds(0.3);
    EXPECT_EQ(e->find("Wall")->getComponent<game::TargetEnemy>()->randomDeath > 0, true) << "hit consumed";
    EXPECT_EQ(count("blood_fx"), 1) << "a target bleeds";

    // The 5 s fuse keeps the barrel standing, so its flag can still be read after the wait. The
    // tank below has 5 s for the same reason.
    wall("ExplosiveBarrel", R"({"type": "ExplosiveBarrelScript", "minTime": 5, "maxTime": 5})");
    rs::Ref<rs::Entity> b1(&fire());
    te->seconds(0.3);
    EXPECT_TRUE(e->find("Wall")->getComponent<game::ExplosiveBarrelScript>()->explode);
    EXPECT_FALSE(b1);

    wall("GasTank", R"({"type": "GasTankScript", "explosionTimer": 5})");
    rs::Ref<rs::Entity> b2(&fire());
    te->seconds(0.3);
    EXPECT_TRUE(e->find("Wall")->getComponent<game::GasTankScript>()->isHit);
    EXPECT_FALSE(b2);
}

TEST_F(Bullets, AnUntaggedHitLeavesTheBulletForItsRandomTime) {
    wall("Untagged");
    rs::Ref<rs::Entity> bullet(&fire());
    // The hit comes at about 0.09 s, so the bullet may go between 1.09 and 1.59 s. The two checks,
    // at 0.9 and 1.7 s, lie on either side of that span.
    te->seconds(0.9);
    EXPECT_TRUE(bullet) << "the post-collision timer is at least 1 s";
    te->seconds(0.8);
    EXPECT_FALSE(bullet) << "and at most 1.5 s";
}

TEST_F(Bullets, DestroyOnImpactRemovesAtOnce) {
    wall("Untagged");
    rs::Entity& b = fire();
    // Setting it on the copy is early enough, as the flag matters only at the impact. A bullet
    // gone by 0.3 s cannot have been removed by the timer of at least 1 s.
    b.getComponent<game::BulletScript>()->destroyOnImpact = true;
    rs::Ref<rs::Entity> bullet(&b);
    te->seconds(0.3);
    EXPECT_FALSE(bullet);
}

TEST_F(Bullets, ThePlayersBodyIsPassedThroughAfterOneWarning) {
    wall("Player");
    rs::Entity& b = fire();
    rs::Ref<rs::Entity> bullet(&b);
    te->seconds(0.3);
    ASSERT_TRUE(bullet);
    // Whatever the first contact did to it, pushed on again it flies straight through.
    b.getComponent<rs::Rigidbody>()->setVelocity({0, 0, 30});
    te->seconds(0.3);
    ASSERT_TRUE(bullet);
    // The wall's far face is at 3.2, so 4 is clearly beyond it.
    EXPECT_GT(b.transform().position().z, 4.0f);
    size_t warnings = 0;
    for (const auto& l : e->log().lines())
        warnings += l.level == rs::LogLevel::Warning && l.text == "Collides with player";
    // The second pass must add no warning: the pair is ignored after the first contact, as the
    // last check confirms.
    EXPECT_EQ(warnings, 1u);
    EXPECT_TRUE(rs::PhysicsWorld::of(*e)->collisionIgnored(*b.getComponent<rs::Collider>(),
                                                           *e->find("Wall")->getComponent<rs::Collider>()));
}

TEST_F(Bullets, LifetimeEndsUntouched) {
    wall("Untagged");
    rs::Ref<rs::Entity> bullet(&fire({0, 1, 0}, {0, 0, -30}));  // away from the wall
    // With nothing hit, only destroyAfter counts: 4.9 s is just short of its 5 s and 5.1 s just
    // past.
    te->seconds(4.9);
    EXPECT_TRUE(bullet);
    te->seconds(0.2);
    EXPECT_FALSE(bullet);
}

}  // namespace
