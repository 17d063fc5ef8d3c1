// The first-frame set-up of a soldier from the shipped template, the weapon in its hand, the stop
// operation and the debug label.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "enemy_fixture.h"
#include "game/enemy/kv_blood_splatter.h"
#include "game/enemy/kv_character_ik.h"
#include "game/enemy/kv_character_ragdoll.h"
#include "game/enemy/kv_waypoints_route.h"
#include "game/kitweapons/kv_weapon.h"
#include "platform/rendering/rendering.h"

namespace {

using enemytest::Json;
using enemytest::Scene;
using game::KvEnemyAI;

// Builds the scene entry of a route: one child waypoint per point, named P0, P1 and so on, and a
// KvWaypointsRoute component that lists those children by path. The paths are spelled from the
// root, as in Floor/Route/P0, so the result has to be placed directly under the entity named Floor
// or the references lead nowhere. An empty list of points gives a route without waypoints.
Json route(const std::string& name, float wait, std::vector<rs::Vec3> points) {
    Json wps = Json::array(), refs = Json::array();
    for (size_t i = 0; i < points.size(); ++i) {
        const std::string p = "P" + std::to_string(i);
        wps.push_back(enemytest::waypoint(p, points[i]));
        refs.push_back("Floor/" + name + "/" + p);
    }
    return {{"name", name},
            {"components",
             Json::array({{{"type", "KvWaypointsRoute"}, {"waypoints", refs}, {"timeToWait", wait}}})},
            {"children", wps}};
}

// The test steps no frame of its own after the load, so each check reads the state that loading
// the scene leaves behind. The expected values come from the entry built here and from the
// components on the soldier itself.
TEST(EnemySetUp, EveryStepOfTheFirstFrameIsDoneAndTheWeaponComesBeforeTheRagdoll) {
    Scene s;
    // A friendly fighter already on the floor must learn of the new soldier.
    Json friendly = enemytest::soldier("guard", {4, 0, 4}, 0, {{"friendlyAI", true}}, "Friend");
    // The soldier stands 1 unit from P0 and about 6 from P1, so P0 is its closest point and the
    // walk has to begin at index 1. The player gives the soldier a first target, which is expected
    // at play[0].
    s.load(Json::array({enemytest::floorEntity(Json::array(
                            {route("Route", 2, {{-3, 0, -3}, {3, 0, -3}, {3, 0, 3}}), friendly,
                             enemytest::soldier("rifleman", {-3, 0, -2}, 0,
                                                {{"waypointRoute", "Floor/Route#KvWaypointsRoute"}})})),
                        enemytest::player({0, 0, 5.5f})}));
    KvEnemyAI& ai = s.ai();
    rs::Entity& self = s.entity("Floor/Soldier");
    auto* weapon = ai.weapon.get();
    auto* ragdoll = self.getComponent<game::KvCharacterRagdoll>();
    rs::Entity* blood = s.e.find("VFXBloodParent");

    // Pairs the name of a step with a condition. Holding the condition as a function delays it
    // until the loop at the end, after the pointers it follows have been asserted.
    struct Check {
        const char* step;
        std::function<bool()> holds;
    };
    // The lambdas capture by reference and run only in the loop below, so weapon, ragdoll and
    // blood must stay in scope until then. The order of the rows has no bearing on the result, as
    // they only read state.
    const Check checks[] = {
        {"debug label hidden", [&] { return ai.DebugText && !ai.DebugText->enabled(); }},
        {"route copied", [&] { return ai.waypoints.size() == 3 && ai.timeToWait == 2; }},
        {"agent found", [&] { return ai.agent.get() == self.getComponent<rs::NavMeshAgent>(); }},
        {"rotation frozen", [&] { return self.getComponent<rs::Rigidbody>()->freezeRotation(); }},
        {"eyes are the sensor",
         [&] { return ai.actualSensorTrans.get() == s.e.find("Floor/Soldier/Body/Head"); }},
        {"forget timer copied", [&] { return ai.actualforgetPlayerTimer == ai.forgetPlayerTimer; }},
        {"first wait drawn", [&] { return ai.actualTimeToWait >= 0.5f && ai.actualTimeToWait <= 3.5f; }},
        {"audio found", [&] { return ai.Audio.get() == self.getComponent<rs::AudioSource>(); }},
        {"targets found", [&] { return !ai.play.empty() && ai.play[0].get() == s.e.find("Player"); }},
        {"own animator", [&] { return ai.enemyAnimator.get() == self.getComponent<rs::Animator>(); }},
        {"weapon in the grip",
         [&] {
             return weapon &&
                    weapon->entity().transform().parent() ==
                        &s.entity("Floor/Soldier/Body/RightArm/RightForearm/RightHand/Grip").transform();
         }},
        {"weapon turned",
         [&] {
             // Compared as an angle with a small tolerance, because a rotation built from Euler
             // angles in floats need not match another bit for bit.
             return rs::math::angleBetween(weapon->entity().transform().localRotation(),
                                           rs::math::fromEuler({90, 0, 0})) < 0.01f;
         }},
        {"weapon wired",
         [&] {
             // The enemy's FireRate is compared with the weapon's and not with a number, so the
             // row still holds when the template gives the weapon another rate.
             return weapon->Player.get() == &self && weapon->team == 1 && weapon->AIWeapon &&
                    ai.FireRate == weapon->FireRate;
         }},
        {"left hand on ArmIK",
         [&] {
             // The hand target is compared with ArmIKTarget by identity as well as by name, since
             // another weapon in the scene could also have a child called ArmIK.
             auto* ik = self.getComponent<game::KvCharacterIK>();
             return ik && ai.CharacterIKController.get() == ik && ik->ikActive && ai.ArmIKTarget &&
                    ai.ArmIKTarget->name() == "ArmIK" && ik->leftHandTarget.get() == ai.ArmIKTarget.get();
         }},
        {"root motion taken", [&] { return ai.enemyAnimator->rootMotionTaken(); }},
        {"ragdoll found the weapon",
         [&] {
             // This row proves the order in the test's name: the ragdoll can refer to this weapon
             // only if the weapon existed when the ragdoll looked for it.
             return ragdoll && ragdoll->weaponObject.get() == &weapon->entity() &&
                    weapon->entity().layer() == s.e.layerFromName("Weapon") &&
                    !weapon->entity().getComponent<rs::Collider>()->enabled();
         }},
        {"ragdoll bones frozen",
         [&] {
             // One body, one head, one legs bone and 2 x 2 arm bones make 7. The count is tested
             // first because the loop over an empty list would leave ok true. A bone added to the
             // template changes this number.
             bool ok = ragdoll->ragdollBones.size() == 7;  // body, head, legs, two arms of two bones
             for (auto& b : ragdoll->ragdollBones)
                 ok = ok && b && b->getComponent<rs::Rigidbody>()->isKinematic() &&
                      !b->getComponent<rs::Collider>()->enabled();
             return ok;
         }},
        {"blown-apart body kept ready",
         [&] {
             // The prepared body hangs under the shared parent and not under the soldier, and
             // stays inactive until it is needed. The blood pool below follows the same rule.
             return ai.actualExplosiveDeathVFX && !ai.actualExplosiveDeathVFX->activeSelf() &&
                    ai.actualExplosiveDeathVFX->transform().parent() == &blood->transform();
         }},
        {"splatter on the body",
         [&] {
             // Unlike the two prepared objects, the splatter is a child of the soldier, so it
             // moves along with the body.
             return ai.actualSplatVFX &&
                    ai.actualSplatVFX->entity().transform().parent() == &self.transform();
         }},
        {"blood pool kept ready",
         [&] {
             return ai.actualDeathVFX && !ai.actualDeathVFX->activeSelf() &&
                    ai.actualDeathVFX->transform().parent() == &blood->transform();
         }},
        {"agent enabled", [&] { return ai.agent->enabled(); }},
        {"route started after the closest point", [&] { return ai.actualWaypoint == 1; }},
        {"friend told",
         [&] {
             // The new soldier may sit at any index of the friend's list, beside other targets, so
             // the whole list is searched.
             auto& f = s.ai("Floor/Friend");
             for (auto& p : f.play)
                 if (p.get() == &self) return true;
             return false;
         }},
        {"friend tagged and on the players' team",
         [&] { return s.entity("Floor/Friend").compareTag("AIPlayer") && s.ai("Floor/Friend").team == 0; }},
    };
    // Fatal checks, because the rows above dereference weapon and blood; a null here has to end
    // the test before the first row runs.
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(blood, nullptr);
    // EXPECT lets the remaining rows run after a failure, and the step name in the message tells
    // which one broke.
    for (const Check& c : checks) EXPECT_TRUE(c.holds()) << c.step;
    // One shared parent for every soldier's prepared bodies.
    int parents = 0;
    // Each match adds 1. Two soldiers are loaded, so a parent made per soldier would give 2 here.
    s.e.forEachEntity([&](rs::Entity& x) { parents += x.name() == "VFXBloodParent"; });
    EXPECT_EQ(parents, 1);
}

// A soldier's scene with a weapon of the given kind kept inactive in the scene as its template.
Json withWeapon(int type, Json ai) {
    // The weapon's kind comes from the caller, and its FireRate of 0.5 is the value the tests
    // expect to find on the enemy. The ArmIK child is the left hand's grip.
    Json knife = {{"name", "Knife"},
                  {"active", false},
                  {"components", Json::array({{{"type", "KvWeapon"}, {"Type", type}, {"FireRate", 0.5}}})},
                  {"children", Json::array({{{"name", "ArmIK"}}})}};
    // ai is taken by value, so the reference is added to a copy and the caller's settings stay as
    // they were.
    ai["AssignedWeapon"] = "Knife";
    return Json::array({knife,
                        enemytest::floorEntity(Json::array({enemytest::soldier("guard", {0, 0, 0}, 0, ai)})),
                        enemytest::player({0, 0, 6})});
}

// The same attackDistance of 1.5 is given to both weapon kinds. With type 4 it becomes the
// aimingDistance and the weapon's MeleeRadius; with type 1 the aimingDistance stays at 15.
TEST(EnemySetUp, AMeleeWeaponAimsOnlyWithinStrikingDistance) {
    Scene s;
    s.load(withWeapon(4, {{"attackDistance", 1.5}}));
    KvEnemyAI& ai = s.ai();
    EXPECT_EQ(ai.aimingDistance, 1.5f);
    EXPECT_EQ(ai.weapon->MeleeRadius, 1.5f);
    EXPECT_EQ(ai.FireRate, 0.5f);
    // The second load sets up another soldier, so the one to check is fetched again through s.ai()
    // and the earlier reference is left alone.
    s.load(withWeapon(1, {{"attackDistance", 1.5}}));
    EXPECT_EQ(s.ai().aimingDistance, 15.0f) << "a gun keeps its aiming band";
}

// A count of 0 must act like a count of 1: the only valid index is 0, in the random choice, in the
// ordered one and for the hit animations.
TEST(EnemySetUp, EmptyAnimationCountsStillGiveTheOneAnimation) {
    Scene s;
    s.load(withWeapon(4, {{"meleeAttacksOptions", 0}, {"hitAnimsMaxTypes", 0}}));
    KvEnemyAI& ai = s.ai();
    ai.stopPlaying = true;
    // The ordered mode comes last on purpose: it leaves chooseRandomMeleeAttack false and
    // actualMeleeAttack at 0, which the cycle at the end starts from.
    for (bool random : {true, false}) {
        ai.chooseRandomMeleeAttack = random;
        for (int i = 0; i < 5; ++i) {
            // Puts in a value that no valid choice gives, so a call that left the parameter
            // untouched would fail instead of passing on an old 0.
            ai.enemyAnimator->setInteger("MeleeType", 7);
            ai.UseMeleeWeapon();
            EXPECT_EQ(ai.enemyAnimator->getInteger("MeleeType"), 0) << (random ? "random" : "in order");
            EXPECT_EQ(ai.actualMeleeAttack, 0);
            EXPECT_EQ(ai.HitAnimType(), 0);
        }
    }
    // Three animations in order cycle 0, 1, 2, 0.
    ai.meleeAttacksOptions = 3;
    std::vector<int> seen;
    // The animator gets the current index before it moves on, which is why the first call shows 0
    // and not 1. After 2 the index wraps, so the fourth call shows 0 again.
    for (int i = 0; i < 4; ++i) {
        ai.UseMeleeWeapon();
        seen.push_back(ai.enemyAnimator->getInteger("MeleeType"));
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0}));
}

TEST(EnemySetUp, StopAllActivitiesFreezesTheBodyForGood) {
    Scene s;
    // P0 is closest, 4 units away, so the walk heads for P1, about 9 units off. That distance
    // keeps the soldier in stride when it is stopped after two seconds.
    s.load(Json::array({enemytest::floorEntity(
        Json::array({route("Route", 1, {{-4, 0, -4}, {4, 0, -4}, {4, 0, 4}}),
                     enemytest::soldier("rifleman", {-4, 0, 0}, 180,
                                        {{"waypointRoute", "Floor/Route#KvWaypointsRoute"}})}))}));
    KvEnemyAI& ai = s.ai();
    rs::Transform& body = s.entity("Floor/Soldier").transform();
    s.te.seconds(2);
    // Without this the checks for a Speed of 0 and a still body would also pass for a soldier that
    // had not started to walk.
    ASSERT_GT(ai.enemyAnimator->getFloat("Speed"), 0.3f) << "walking its route";
    ai.StopAllActivities();
    EXPECT_TRUE(s.e.log().contains("Stop Moving"));
    EXPECT_EQ(ai.actualState, KvEnemyAI::Wander);
    EXPECT_EQ(ai.enemyAnimator->getFloat("Speed"), 0);
    EXPECT_FALSE(ai.enemyAnimator->getBool("Aiming"));
    EXPECT_TRUE(ai.play.empty());
    EXPECT_FALSE(ai.agent->hasPath());
    // Measured from the moment of the stop, so what the following three seconds add is only
    // movement after it.
    const rs::Vec3 at = body.position();
    s.te.seconds(3);
    EXPECT_LT(glm::length(body.position() - at), 0.1f) << "the body does not slide on";
    // Checked again after three seconds of frames, since the frame step could otherwise put the
    // soldier back on its route.
    EXPECT_EQ(ai.actualState, KvEnemyAI::Wander);
}

TEST(EnemySetUp, F1ShowsTheDebugLabelWithTheStateAndTimers) {
    Scene s;
    s.load(Json::array({enemytest::floorEntity(Json::array({enemytest::soldier("guard", {0, 0, 0})}))}));
    KvEnemyAI& ai = s.ai();
    rs::TextMesh& label = *ai.DebugText;
    EXPECT_FALSE(label.enabled());
    // The key is held for one frame and then released, so the press reaches the frame step once;
    // the two frames after it let the label follow.
    s.e.input().pressKey(rs::Key::F1);
    s.te.frames(1);
    s.e.input().releaseKey(rs::Key::F1);
    s.te.frames(2);
    EXPECT_TRUE(ai.DebugOn);
    EXPECT_TRUE(label.enabled());
    // 2.5 tells the rounding rules apart: half to even gives 2, where half up would give 3. 3.5
    // gives 4 under both.
    ai.actualAlarmedTimer = 2.5f;  // halves go to even
    ai.actualforgetPlayerTimer = 3.5f;
    ai.actualState = KvEnemyAI::CheckingSound;
    // Called directly, with no frame in between that could change the timers or the state just
    // set.
    ai.SetDebug();
    EXPECT_EQ(label.text, "CheckingSound\nAlarmed= 2\nForgetPlayer= 4");
    EXPECT_EQ(label.color, (rs::Color{0, 1, 1, 1}));
}

}  // namespace
