// Launcher projectiles and hand grenades: the burst where they hit or on their own timer, the
// push on bodies around, and the flags raised on targets and explosive props.
#include <gtest/gtest.h>

#include "game/fpweapons/explosive_barrel_script.h"
#include "game/fpweapons/gas_tank_script.h"
#include "game/fpweapons/grenade_script.h"
#include "game/fpweapons/projectile_script.h"
#include "game/fpweapons/target_script.h"
#include "platform/animation/animation.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/rendering/rendering.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

namespace {

// A shell or grenade goes off in a yard of props, and the tests read back what the burst did:
// "Boom" copies, velocities, and flags on the props. SetUp writes the templates, starts the engine
// on their folder, loads the yard and steps one frame, so every Blasts test begins from the same
// state. A test then spawns a template, adjusts the copy before time moves on, and steps. The
// props' own 5 s timers outlast these tests, so a prop that vanishes early was hurried by the
// blast.
const char* kProjectile = R"({"name": "Shell", "components": [
    {"type": "MeshRenderer", "mesh": "Box"}, {"type": "BoxCollider", "size": [0.2, 0.2, 0.2]},
    {"type": "Rigidbody", "mass": 1, "useGravity": false, "collisionDetection": 1},
    {"type": "ProjectileScript", "force": 0, "explosionPrefab": "template:t/boom", "radius": 6, "power": 250,
     "destroyDelay": 0.5, "explodeAfter": 0.2, "constantForceSpeed": 0}]})";
// The force range is [0, 0], so the grenade stays where a test puts it and only the 0.3 s fuse
// matters.
const char* kGrenade = R"({"name": "Grenade", "components": [
    {"type": "SphereCollider", "radius": 0.1}, {"type": "Rigidbody", "mass": 1},
    {"type": "GrenadeScript", "grenadeTimer": 0.3, "explosionPrefab": "template:t/boom", "radius": 6,
     "power": 350, "minimumForce": 0, "maximumForce": 0}]})";

// Ground, a loose crate, a pop-up target, a barrel and a gas tank around the origin, and a
// "Target"-tagged post with no target component (skipped by blasts).
const char* kYard = R"({"entities": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},
    {"name": "Crate", "position": [3, 0.5, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 10}]},
    {"name": "Popup", "tag": "Target", "position": [-3, 1, 0], "components": [
        {"type": "BoxCollider", "size": [0.6, 1, 0.1]}, {"type": "Animation", "clips": ["target_down", "target_up"]},
        {"type": "TargetScript", "minTime": 5, "maxTime": 5}]},
    {"name": "Barrel", "tag": "ExplosiveBarrel", "position": [0, 0.5, 3], "components": [
        {"type": "BoxCollider"}, {"type": "ExplosiveBarrelScript", "minTime": 5, "maxTime": 5}]},
    {"name": "Tank", "tag": "GasTank", "position": [0, 0.5, -3], "components": [
        {"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 5}, {"type": "GasTankScript", "explosionTimer": 5}]},
    {"name": "Post", "tag": "Target", "position": [2, 0.5, 2], "components": [{"type": "BoxCollider"}]}]})";

struct Blasts : ::testing::Test {
    // Declared before the engine so that it is destroyed after it: members go in reverse order,
    // and the engine is pointed at this folder.
    rstest::TempContent content;
    std::unique_ptr<rstest::TestEngine> te;
    rs::Engine* e = nullptr;

    void SetUp() override {
        content.templ("t/shell", kProjectile);
        content.templ("t/grenade", kGrenade);
        content.templ("t/boom", R"({"name": "Boom"})");
        rstest::TestEngineOptions o;
        o.contentDir = content.dir();
        te = std::make_unique<rstest::TestEngine>(o);
        e = &te->engine();
        te->loadScene(kYard);
        te->frames(1);
    }
    // No frame runs here, so a caller can still set velocity or fields before the first step.
    // Values drawn during instantiation, such as a grenade's throwForce, are already fixed.
    rs::Entity& spawn(const char* name, rs::Vec3 at, rs::Quat rot = rs::math::kIdentity) {
        return e->instantiate(e->scenes().templatePrototype(name), at, rot);
    }
    // Searches afresh on each call. The pointers are plain, so use them before stepping on.
    std::vector<rs::Entity*> booms() {
        std::vector<rs::Entity*> out;
        e->forEachEntity([&](rs::Entity& x) {
            if (x.name() == "Boom (Clone)") out.push_back(&x);
        });
        return out;
    }
    template <class T>
    T* on(const char* entity) {
        // A missing entity and a missing component both give nullptr. Most callers dereference the
        // result directly, so they must ask while the prop still stands.
        rs::Entity* x = e->find(entity);
        return x ? x->getComponent<T>() : nullptr;
    }
    // Steps frame by frame until the projectile has hit something (at most a second).
    bool untilCollided(game::ProjectileScript& p) {
        // Stopping on the frame of the hit lets a test see the state before later timers run.
        // False means that 60 frames passed without contact.
        for (int i = 0; i < 60 && !p.hasCollided; ++i) te->frames(1);
        return p.hasCollided;
    }
};

TEST_F(Blasts, AnImpactBurstsOncePushesBodiesAndRaisesEveryFlag) {
    rs::Entity& shell = spawn("t/shell", {0, 2, 0});
    // The handle turns false once the entity is destroyed, whereas the plain reference must not be
    // used after that.
    rs::Ref<rs::Entity> ref(&shell);
    // The template's force is 0, so this is the shell's only drive. Its underside falls from 1.9
    // to the ground at 0 at 15 units a second, about 0.13 s or 8 frames.
    shell.getComponent<rs::Rigidbody>()->setVelocity({0, -15, 0});
    auto* p = shell.getComponent<game::ProjectileScript>();
    ASSERT_TRUE(untilCollided(*p));
    te->frames(1);  // the push lands in the next step
    ASSERT_EQ(booms().size(), 1u);
    EXPECT_NEAR(booms()[0]->transform().position().y, 0, 0.15f) << "at the contact point";
    EXPECT_GT(glm::dot(booms()[0]->transform().forward(), rs::math::kUp), 0.99f)
        << "along the contact normal";
    // Pushed away from the burst, and lifted by the upward modifier.
    const rs::Vec3 v = on<rs::Rigidbody>("Crate")->velocity();
    EXPECT_GT(v.x, 0.5f);
    EXPECT_GT(v.y, 0.1f);
    EXPECT_TRUE(on<game::TargetScript>("Popup")->isHit);
    EXPECT_TRUE(on<rs::Animation>("Popup")->isPlaying("target_down"));
    EXPECT_TRUE(on<game::ExplosiveBarrelScript>("Barrel")->explode);
    EXPECT_TRUE(on<game::GasTankScript>("Tank")->isHit);
    // The yard gives the tank 5 s, so 0.05 can only have come from the blast.
    EXPECT_FLOAT_EQ(on<game::GasTankScript>("Tank")->explosionTimer, 0.05f);
    te->seconds(0.1);
    EXPECT_EQ(e->find("Tank"), nullptr)
        << "a tank caught in a blast bursts 0.05 s later, whatever its own timer";
    // What is left: hidden, still and no longer solid, until destroyDelay has passed.
    EXPECT_FALSE(shell.getComponent<rs::MeshRenderer>()->enabled());
    EXPECT_TRUE(shell.getComponent<rs::Rigidbody>()->isKinematic());
    EXPECT_TRUE(shell.getComponent<rs::BoxCollider>()->isTrigger());
    // With the 0.1 s above, this makes 0.7 s since the hit, past the destroyDelay of 0.5 s.
    te->seconds(0.6);
    EXPECT_FALSE(ref);
    // The yard's tank has no explosionPrefab, so its burst in between adds no copy to the count.
    EXPECT_EQ(booms().size(), 1u);
}

TEST_F(Blasts, ADirectHitOnATargetAddsASecondBurstAndKnocksItDownOnce) {
    // Level with the pop-up and 2 units in front of it, so the shell meets the target itself and
    // not the ground.
    rs::Entity& shell = spawn("t/shell", {-3, 1, -2});
    shell.getComponent<rs::Rigidbody>()->setVelocity({0, 0, 15});
    ASSERT_TRUE(untilCollided(*shell.getComponent<game::ProjectileScript>()));
    EXPECT_TRUE(on<game::TargetScript>("Popup")->isHit);
    EXPECT_EQ(booms().size(), 2u) << "contact burst plus the target's own; the blast finds it already down";
}

TEST_F(Blasts, ASelfPropelledRocketBurstsMidAirWithoutPushing) {
    rs::Entity& rocket = spawn("t/shell", {0, 20, 0}, rs::math::lookRotation({1, 0, 0}));
    rs::Ref<rs::Entity> ref(&rocket);
    auto* p = rocket.getComponent<game::ProjectileScript>();
    // Set before the first frame, so the whole flight is self-propelled. At a height of 20 nothing
    // is near enough to hit before explodeAfter runs out at 0.2 s.
    p->useConstantForce = true;
    p->constantForceSpeed = 100;
    p->radius = 50;  // the whole yard: nothing may move all the same
    // The burst comes at about 0.2 s, so 0.1 s of destroyDelay is used up here. The next wait
    // brings that to 0.4 s, still short of 0.5, and the last to 0.7 s, when the rocket must be
    // gone.
    te->seconds(0.3);
    EXPECT_TRUE(p->hasStartedExplode);
    EXPECT_FALSE(p->hasCollided);
    ASSERT_EQ(booms().size(), 1u);
    EXPECT_GT(booms()[0]->transform().position().y, 19.0f) << "in the air";
    EXPECT_NEAR(glm::length(on<rs::Rigidbody>("Crate")->velocity()), 0, 1e-3);
    EXPECT_FALSE(on<game::ExplosiveBarrelScript>("Barrel")->explode);
    EXPECT_TRUE(rocket.getComponent<rs::Rigidbody>()->isKinematic());
    EXPECT_TRUE(rocket.getComponent<rs::BoxCollider>()->isTrigger());
    // Taken after the burst: the now kinematic body must hang at this spot until it is removed.
    const rs::Vec3 hung = rocket.transform().position();
    te->seconds(0.3);
    ASSERT_TRUE(ref) << "lingers for destroyDelay";
    EXPECT_NEAR(glm::distance(rocket.transform().position(), hung), 0, 1e-4);
    te->seconds(0.3);
    EXPECT_FALSE(ref);
}

TEST_F(Blasts, AGrenadeBurstsOnItsFuseOverTheGround) {
    rs::Entity& g = spawn("t/grenade", {0, 0.1f, 0});
    rs::Ref<rs::Entity> ref(&g);
    EXPECT_FLOAT_EQ(g.getComponent<game::GrenadeScript>()->throwForce, 0) << "drawn from [0, 0]";
    te->seconds(0.25);
    EXPECT_TRUE(ref);
    EXPECT_TRUE(booms().empty());
    // The fuse has about 0.05 s left. Leaving the loop on the frame the grenade vanishes keeps the
    // next checks close to the burst.
    for (int i = 0; i < 12 && ref; ++i) te->frames(1);
    EXPECT_FALSE(ref);
    ASSERT_EQ(booms().size(), 1u);
    // The grenade's centre lay near 0.1, so the tight tolerance tells the ground point from the
    // grenade's own position.
    EXPECT_NEAR(booms()[0]->transform().position().y, 0, 1e-3) << "on the ground below";
    EXPECT_GT(glm::dot(booms()[0]->transform().forward(), rs::math::kUp), 0.99f);
    // Read before any further step: the tank is due to burst 0.05 s after the blast, about three
    // frames, and then could no longer be looked up.
    EXPECT_FLOAT_EQ(on<game::GasTankScript>("Tank")->explosionTimer, 0.05f);
    // The push shows in the crate's velocity only after physics has stepped.
    te->frames(2);
    EXPECT_GT(on<rs::Rigidbody>("Crate")->velocity().x, 0.1f);
    EXPECT_TRUE(on<game::ExplosiveBarrelScript>("Barrel")->explode);
    EXPECT_TRUE(on<game::TargetScript>("Popup")->isHit);
}

TEST_F(Blasts, AGrenadeHighAboveTheGroundBurstsUnseen) {
    rs::Entity& g = spawn("t/grenade", {0, 80, 0});
    // Without gravity it stays at 80, too far up for the ground search that places the effect.
    g.getComponent<rs::Rigidbody>()->setUseGravity(false);
    te->seconds(0.4);
    EXPECT_TRUE(booms().empty());
}

TEST(GrenadeThrow, ThrowForceIsDrawnFromItsRange) {
    rstest::TempContent content;
    content.templ("t/grenade", kGrenade);
    content.templ("t/boom", R"({"name": "Boom"})");
    rstest::TestEngineOptions o;
    o.contentDir = content.dir();
    rstest::TestEngine te(o);
    te.loadScene(R"({"entities": []})");
    rs::Entity& proto = te->scenes().templatePrototype("t/grenade");
    // The range is set on the prototype because throwForce is drawn while a copy is being made;
    // changing the copy would come too late.
    proto.getComponent<game::GrenadeScript>()->minimumForce = 1500;
    proto.getComponent<game::GrenadeScript>()->maximumForce = 2500;
    // Both ends of the range are allowed. No frame runs, and each copy is destroyed at once, so no
    // fuse ever burns down.
    for (int i = 0; i < 50; ++i) {
        rs::Entity& g = te->instantiate(proto, {0, 5, 0}, rs::math::kIdentity);
        const float f = g.getComponent<game::GrenadeScript>()->throwForce;
        EXPECT_GE(f, 1500);
        EXPECT_LE(f, 2500);
        te->destroyImmediate(g);
    }
}

}  // namespace
