// The shipped soldier content: the three kinds, the soldier animator's vocabulary, and the towers
// the generator writes (soldiers on every floor, practice figures on the training tower only).
#include <gtest/gtest.h>

#include <set>

#include "enemy_fixture.h"
#include "game/enemy/kv_waypoints_route.h"
#include "game/kitweapons/kv_weapon.h"

namespace {

using enemytest::Json;
using game::KvEnemyAI;

// Reads the template prototypes directly, without loading a scene or stepping a frame. What all
// kinds must have is checked in the loop, and their differences after it.
TEST(SoldierContent, TheThreeKindsDifferAsDesigned) {
    rstest::TestEngine te;
    auto ai = [&](const char* kind) -> KvEnemyAI& {
        return *te->scenes().templatePrototype(std::string("enemy/") + kind).getComponent<KvEnemyAI>();
    };
    // Takes the weapon from AssignedWeapon, the template reference, because ai.weapon is filled
    // only by the first-frame set-up of a soldier in a scene.
    auto gun = [&](const KvEnemyAI& a) -> game::KvWeapon& {
        return *a.AssignedWeapon->getComponent<game::KvWeapon>();
    };
    KvEnemyAI &rifleman = ai("rifleman"), &guard = ai("guard"), &heavy = ai("heavy");
    for (KvEnemyAI* a : {&rifleman, &guard, &heavy}) {
        const rs::Entity& e = a->entity();
        EXPECT_TRUE(e.compareTag("Enemy"));
        EXPECT_EQ(e.layer(), te->layerFromName("Enemy"));
        EXPECT_TRUE(a->WeaponGrip && a->AssignedWeapon && a->eyesAndEarTransform && a->damageSplatVFX &&
                    a->deathVFX && a->explosiveDeathVFX && a->Footsteps.size() == 4);
        EXPECT_NE(e.getComponent<rs::NavMeshAgent>(), nullptr);
        EXPECT_NE(e.getComponent<rs::CharacterController>(), nullptr);
        EXPECT_TRUE(e.getComponent<rs::Rigidbody>()->isKinematic()) << "moved by its agent";
        EXPECT_EQ(e.getComponent<rs::AudioSource>()->spatialBlend, 1);
        EXPECT_TRUE(a->AssignedWeapon->transform().find("ArmIK")) << "the left hand's grip";
    }
    EXPECT_FALSE(rifleman.standInPlace);
    EXPECT_TRUE(guard.standInPlace);
    EXPECT_TRUE(rifleman.useRagdollDeath && heavy.useRagdollDeath);
    EXPECT_FALSE(guard.useRagdollDeath) << "the guard dies into the animation";
    // Health, speeds and damage are compared between the kinds and not with fixed numbers, so the
    // templates can be tuned freely while this order holds.
    EXPECT_GT(heavy.Health, rifleman.Health);
    EXPECT_LT(heavy.normalSpeed, rifleman.normalSpeed);
    EXPECT_LT(heavy.chasingSpeed, rifleman.chasingSpeed);
    EXPECT_EQ(gun(heavy).Type, game::KvWeapon::Minigun);
    EXPECT_GT(gun(heavy).BulletDamage, gun(rifleman).BulletDamage);
    // Each kind's visor has its own colour.
    std::set<std::vector<float>> visors;
    for (KvEnemyAI* a : {&rifleman, &guard, &heavy}) {
        const rs::Transform* visor = a->entity().transform().find("Body/Head/Visor");
        ASSERT_TRUE(visor);
        const rs::Color c = visor->entity().getComponent<rs::MeshRenderer>()->colors.values.at("_Color");
        // Equal colours collapse into one entry of the set, so three entries prove three different
        // visors. Alpha is left out, and a difference in alpha alone would not count.
        visors.insert({c.r, c.g, c.b});
    }
    EXPECT_EQ(visors.size(), 3u);
}

// The soldier animator: three walking speeds differ, a shot plays while striding, and a cancel
// sent while no alert plays is swallowed so the next alert plays through.
TEST(SoldierContent, TheSoldierAnimatorWalksAtThreeSpeedsShootsWhileStridingAndSwallowsCancels) {
    rstest::TestEngine te;
    te.loadScene(R"({"entities": [{"name": "S", "components": [{"type": "Animator", "controller": "soldier"}],
        "children": [{"name": "Body", "children": [{"name": "Head"}]}]}]})");
    auto* a = te->find("S")->getComponent<rs::Animator>();
    te.frames(1);
    std::vector<float> speeds;
    // Each speed runs for 30 frames before it is measured, so that the velocity is that of the
    // settled gait. The fastest comes last, which leaves the animator in Run for the check after
    // the loop.
    for (float speed : {0.3f, 0.75f, 2.0f}) {  // aiming, patrol, chase
        a->setFloat("Speed", speed);
        te.frames(30);
        speeds.push_back(glm::length(a->velocity()));
    }
    EXPECT_LT(speeds[0], speeds[1]);
    EXPECT_LT(speeds[1], speeds[2]);
    EXPECT_TRUE(a->isInState("Run"));
    a->setFloat("Speed", 0.3f);
    te.frames(10);
    ASSERT_TRUE(a->isInState("Walk"));
    a->setBool("Aiming", true);
    // Speed stays at 0.3 through the shot, so the animator has to leave Walk for Shoot and find
    // its own way back to Walk.
    a->setTrigger("Shoot");
    te.frames(2);
    EXPECT_TRUE(a->isInState("Shoot")) << "a shot while striding";
    te.frames(30);
    EXPECT_TRUE(a->isInState("Walk")) << "and on it strides";
    // Brings the soldier to a stand with no alert playing, the situation in which a cancel has
    // nothing to cancel.
    a->setBool("Aiming", false);
    a->setFloat("Speed", 0);
    te.frames(30);
    a->setTrigger("CancelAlert");
    te.frames(2);
    // A trigger still set here would wait for the next alert and cut it short.
    EXPECT_FALSE(a->getBool("CancelAlert")) << "swallowed";
    a->setTrigger("Alert");
    // Long enough for a leftover cancel to have taken effect, so still being in Alert shows that
    // none was pending.
    te.frames(20);
    EXPECT_TRUE(a->isInState("Alert")) << "the next alert plays through";
}

// Counts soldiers afresh on each floor, but guards, patrollers and figures over the whole tower.
// So each floor above the training tower needs some soldier, while both kinds need to occur only
// once per tower.
TEST(SoldierContent, EveryTowerFloorCarriesSoldiersAndTheTrainingTowerOnlyFigures) {
    rstest::TestEngine te;
    for (int t = 1; t <= 10; ++t) {
        rs::Entity& tower = te->scenes().templatePrototype("levels/tower" + std::to_string(t));
        int figures = 0, guards = 0, patrollers = 0;
        for (rs::Transform* floor : tower.transform().children()) {
            const rs::Transform* group = floor->find("Enemies");
            ASSERT_TRUE(group) << t;
            int soldiers = 0;
            for (rs::Transform* c : group->children()) {
                const rs::Entity& e = c->entity();
                // The component is tested before the name: an entity with a KvEnemyAI is a soldier
                // whatever it is called, and only those without one can count as figures.
                if (auto* ai = e.getComponent<KvEnemyAI>()) {
                    ++soldiers;
                    if (ai->standInPlace) {
                        ++guards;
                    } else {
                        ++patrollers;
                        ASSERT_TRUE(ai->waypointRoute) << e.name();
                        EXPECT_GE(ai->waypointRoute->waypoints.size(), 2u);
                        EXPECT_GT(ai->waypointRoute->timeToWait, 0);
                        // A route of exactly two points is walked back and forth, and a longer one
                        // as a loop; the flag on the soldier must agree with the number of points.
                        EXPECT_EQ(ai->waypointPingPong, ai->waypointRoute->waypoints.size() == 2);
                        for (auto& p : ai->waypointRoute->waypoints) {
                            ASSERT_TRUE(p);
                            // A waypoint under another floor would send the soldier off the one it
                            // belongs to.
                            EXPECT_TRUE(p->transform().isChildOf(*floor)) << "on its own floor";
                        }
                    }
                } else if (e.name().rfind("Soldier", 0) == 0) {
                    // Reached only by an entity without a KvEnemyAI whose name begins with
                    // Soldier; searching backwards from position 0 can match nowhere but at the
                    // start.
                    ++figures;
                }
            }
            if (t > 1) {
                EXPECT_GT(soldiers, 0) << "tower " << t << " " << floor->entity().name();
            }
        }
        if (t == 1) {
            EXPECT_GT(figures, 0);
            // Both counts are non-negative, so a sum of 0 rules out each of them.
            EXPECT_EQ(guards + patrollers, 0) << "the training tower keeps its practice figures";
        } else {
            EXPECT_EQ(figures, 0) << t;
            EXPECT_GT(guards, 0) << t;
            EXPECT_GT(patrollers, 0) << t;
        }
    }
}

}  // namespace
