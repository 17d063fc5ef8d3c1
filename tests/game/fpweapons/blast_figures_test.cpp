// A practice figure caught in a blast falls, whatever made the blast: a launcher rocket's impact,
// a hand grenade, an explosive barrel. A gas tank's burst spares targets, figures too, and a
// figure beyond the blast's radius stays up.
#include <gtest/gtest.h>

#include <string>

#include "game/level/target_enemy.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

namespace {

// Force is 0, so the shell's speed is the one the test sets after spawning it. The explosion
// prefab is an empty template, which leaves the script's own blast as the thing that can fell a
// figure.
const char* kShell = R"({"name": "Shell", "components": [
    {"type": "BoxCollider", "size": [0.2, 0.2, 0.2]},
    {"type": "Rigidbody", "mass": 1, "useGravity": false, "collisionDetection": 1},
    {"type": "ProjectileScript", "force": 0, "explosionPrefab": "template:t/boom", "radius": 6, "power": 250,
     "destroyDelay": 0.5}]})";
// With both throw forces at 0 the grenade stays about where it is placed, so the distances to the
// figures hold when its 0.3 s fuse ends.
const char* kGrenade = R"({"name": "Grenade", "components": [
    {"type": "SphereCollider", "radius": 0.1}, {"type": "Rigidbody", "mass": 1},
    {"type": "GrenadeScript", "grenadeTimer": 0.3, "explosionPrefab": "template:t/boom", "radius": 6,
     "power": 350, "minimumForce": 0, "maximumForce": 0}]})";

// The practice figure's own shape and tag, standing `x` units from the blast.
std::string figure(const char* name, float x) {
    // The JSON is joined from raw string pieces around the name and the x position; y and z stay
    // 0, at ground level.
    return std::string(R"({"name": ")") + name + R"(", "tag": "Target", "position": [)" + std::to_string(x) +
           R"(, 0, 0], "components": [{"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.35,
            "height": 1.8}, {"type": "TargetEnemy"}]})";
}

TEST(BlastFigures, EveryBlastButATanksFellsTheFiguresItReaches) {
    struct Case {
        const char* source;
        std::string entity;  // the blast's source, placed in the yard (empty: spawned)
        bool fells;
    };
    // The two empty entities are projectiles, spawned from templates once the scene runs. The
    // barrel and the tank stand in the scene already set off, with short fuses of 0.05 and 0.1 s.
    const Case cases[] = {
        {"rocket impact", "", true},
        {"hand grenade", "", true},
        {"explosive barrel",
         R"({"name": "Barrel", "tag": "ExplosiveBarrel", "position": [0, 0.5, 0], "components": [
            {"type": "BoxCollider"}, {"type": "ExplosiveBarrelScript", "explode": true, "minTime": 0.05,
             "maxTime": 0.05, "explosionRadius": 6, "destroyedBarrelPrefab": "template:t/boom"}]})",
         true},
        {"gas tank",
         R"({"name": "Tank", "tag": "GasTank", "position": [0, 0.5, 0], "components": [
            {"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 5, "isKinematic": true},
            {"type": "GasTankScript", "isHit": true, "explosionTimer": 0.1, "explosionRadius": 6}]})",
         false},
    };
    // Each case gets its own content folder and engine, so a figure felled by one blast cannot
    // count for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // Declared before the engine, so it is destroyed after it and the folder outlasts its
        // user.
        rstest::TempContent content;
        content.templ("t/shell", kShell);
        content.templ("t/grenade", kGrenade);
        content.templ("t/boom", R"({"name": "Boom"})");
        rstest::TestEngine te({.contentDir = content.dir()});
        rs::Engine& e = te.engine();
        // The ground is 1 thick and centred at -0.5, so its top is at 0. Every blast reaches 6
        // units: the figure at 3 is inside, the one at 12 is twice that far away.
        std::string entities =
            R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},)" +
            figure("Near", 3) + "," + figure("Far", 12);
        if (!c.entity.empty()) entities += "," + c.entity;
        te.loadScene(R"({"entities": [)" + entities + "]}");
        te.frames(1);
        if (std::string(c.source) == "rocket impact") {
            rs::Entity& shell =
                e.instantiate(e.scenes().templatePrototype("t/shell"), {0, 2, 0}, rs::math::kIdentity);
            // From a height of 2 at 15 units a second the shell meets the ground after about 0.13
            // s.
            shell.getComponent<rs::Rigidbody>()->setVelocity({0, -15, 0});
        } else if (std::string(c.source) == "hand grenade") {
            e.instantiate(e.scenes().templatePrototype("t/grenade"), {0, 0.1f, 0}, rs::math::kIdentity);
        }
        // Long enough for the slowest case, the grenade's 0.3 s.
        te.seconds(0.6);
        // `randomDeath` is 0 while the figure stands and at least 1 once it has fallen; the
        // comparison with `fells` covers both the blasts that must fell it and the tank that must
        // not.
        EXPECT_EQ(e.find("Near")->getComponent<game::TargetEnemy>()->randomDeath >= 1, c.fells)
            << "the figure in reach";
        EXPECT_EQ(e.find("Far")->getComponent<game::TargetEnemy>()->randomDeath, 0)
            << "the figure out of reach";
    }
}

}  // namespace
