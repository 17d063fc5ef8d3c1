// The body components soldiers share with the player characters: the ragdoll (frozen bones, a
// push, a blown-apart body), the blood splatter, the arm IK, the destroy timer and decals.
#include <gtest/gtest.h>

#include "enemy_fixture.h"
#include "game/enemy/kv_blood_splatter.h"
#include "game/enemy/kv_character_ik.h"
#include "game/enemy/kv_character_ragdoll.h"
#include "game/enemy/kv_decal_creator.h"
#include "game/enemy/kv_destroy_timer.h"
#include "game/kitweapons/kv_weapon.h"
#include "platform/rendering/rendering.h"

namespace {

using enemytest::Json;
using enemytest::Scene;

// Returns a copy, so a position stored before a push stays as it was while the entity moves on.
rs::Vec3 at(rs::Entity& e) {
    return e.transform().position();
}

// Mended: the blast used to land on bones the ragdoll had just frozen again, so blown-apart
// bodies never moved; and the blood burst of a body activated in the same frame never played.
TEST(Ragdoll, ABlownApartBodyActivatedAndBlastedInOneFrameFlies) {
    Scene s;
    s.load(Json::array({enemytest::floorEntity(),
                        {{"template", "enemy/exploded_body"},
                         {"name", "Body"},
                         {"active", false},
                         {"position", {0, 0, 0}}}}));
    rs::Entity* blown = nullptr;
    s.e.forEachEntity([&](rs::Entity& x) {
        // The parent check passes over a child of the same name, so the search ends with the root
        // that is about to be activated.
        if (x.name() == "Body" && !x.transform().parent()) blown = &x;
    });
    ASSERT_NE(blown, nullptr);
    blown->setActive(true);
    // Sent with no frame after the activation: the ragdoll has to set itself up and take the blast
    // within one frame, which is the order under test.
    blown->sendMessage(rs::MessageId("SetExplosiveForce"), rs::Vec3(0, 1.5f, 0.2f));
    auto* ragdoll = blown->getComponent<game::KvCharacterRagdoll>();
    ASSERT_EQ(ragdoll->ragdollBones.size(), 6u);
    std::vector<rs::Vec3> before;
    // Read after the blast but before the next frame, so these are the places the pieces start
    // from.
    for (auto& b : ragdoll->ragdollBones) before.push_back(at(*b));
    EXPECT_TRUE(blown->getComponentInChildren<rs::ParticleSystem>()->isPlaying()) << "the blood burst plays";
    s.te.frames(20);
    float moved = 0;
    for (size_t i = 0; i < before.size(); ++i)
        moved = std::max(moved, glm::length(at(*ragdoll->ragdollBones[i]) - before[i]));
    EXPECT_GT(moved, 0.5f) << "the pieces fly";
    EXPECT_TRUE(ragdoll->active);
    // After its time the ragdoll freezes where the pieces came to rest.
    s.te.seconds(6.2);
    EXPECT_FALSE(ragdoll->active);
    for (auto& b : ragdoll->ragdollBones) EXPECT_TRUE(b->getComponent<rs::Rigidbody>()->isKinematic());
}

TEST(Ragdoll, ASoldiersPushGoesToTheNearestBoneAndATenthToTheDroppedWeapon) {
    Scene s;
    s.load(Json::array({enemytest::floorEntity(Json::array({enemytest::soldier("rifleman", {0, 0, 0})}))}));
    rs::Entity& soldier = s.entity("Floor/Soldier");
    soldier.getComponent<game::KvEnemyAI>()->stopPlaying = true;
    auto* ragdoll = soldier.getComponent<game::KvCharacterRagdoll>();
    rs::Entity* weapon = ragdoll->weaponObject.get();
    ASSERT_NE(weapon, nullptr);
    // The timer removes the weapon later in this test. This reference then turns empty, while the
    // plain pointer would dangle and is used just up to that point.
    const rs::Ref<rs::Entity> w(weapon);
    rs::Entity& head = s.entity("Floor/Soldier/Body/Head");
    const rs::Vec3 headBefore = at(head);
    // The point lies 0.2 from the head's centre on the -z side, which makes the head the nearest
    // bone, and the push runs along +z.
    ragdoll->SetForceToRagdoll(at(head) + rs::Vec3(0, 0, -0.2f), {0, 0, 6}, nullptr);
    // The checks down to the collider run before any frame, so the whole switch from animated body
    // to ragdoll has to happen inside the call.
    EXPECT_TRUE(ragdoll->active);
    EXPECT_FALSE(soldier.getComponent<rs::Animator>()->enabled());
    EXPECT_EQ(weapon->transform().parent(), nullptr) << "dropped";
    ASSERT_NE(weapon->getComponent<rs::Rigidbody>(), nullptr);
    EXPECT_NE(weapon->getComponent<game::KvDestroyTimer>(), nullptr);
    auto* headBody = head.getComponent<rs::Rigidbody>();
    EXPECT_FALSE(headBody->isKinematic());
    EXPECT_TRUE(head.getComponent<rs::Collider>()->enabled());
    s.te.frames(1);
    EXPECT_GT(headBody->velocity().z, 1.0f) << "the head took the push";
    // The body slumps onto its own floor.
    s.te.seconds(1.5);
    // The head has to sink by more than 0.6 yet stay above y = 0, which tells a slump from a fall
    // through the floor.
    EXPECT_LT(at(head).y, headBefore.y - 0.6f);
    EXPECT_GT(at(head).y, 0.0f);
    // The dropped weapon is gone once its timer has run (a second).
    EXPECT_FALSE(w);
}

TEST(Ragdoll, ACharacterWithoutBonesKeepsNoEmptySlotsAndAPushHarmsNothing) {
    Scene s;
    s.load(Json::array({enemytest::floorEntity(Json::array({enemytest::soldier("guard", {0, 0, 0})}))}));
    auto* ragdoll = s.entity("Floor/Soldier").getComponent<game::KvCharacterRagdoll>();
    EXPECT_TRUE(ragdoll->ragdollBones.empty()) << "its own body is not a bone";
    // Both kinds of push run on an empty bone list, and the frames after them run the ragdoll's
    // updates without bones as well. It still has to become active.
    ragdoll->SetForceToRagdoll({0, 1, 0}, {0, 0, 5}, nullptr);
    ragdoll->SetExplosiveForce({0, 1, 0});
    s.te.frames(5);
    EXPECT_TRUE(ragdoll->active);
}

// A splatter on a soldier turned toward the shot leaves decals on the wall behind the soldier.
struct SplatCase {
    const char* name;
    // Written over the template's value; the row with 0 expects no decals even though a wall is
    // there.
    int splatNumber;
    bool wall;  // a wall 1.5 behind the soldier (the side away from the shot)
    // Has no effect in a row without a wall.
    const char* wallTag;
    // Whether at least one decal is expected; the exact number is not checked.
    bool decals;
};

TEST(BloodSplatter, DecalsLandOnLevelGeometryBehindTheHitOnly) {
    const SplatCase cases[] = {
        {"wall behind", 5, true, "Concrete", true},
        {"no splats", 0, true, "Concrete", false},
        {"open air", 5, false, "Concrete", false},
        {"a character behind", 5, true, "Enemy", false},
    };
    for (const SplatCase& c : cases) {
        // A new scene for each row, so decals left by one row are not counted in the next.
        Scene s;
        // Centred at z = -1.8 and 0.2 thick, the wall has its near face at -1.8 + 0.1 = -1.7, the
        // number the decal check below starts from.
        Json wall = enemytest::box("Wall", {0, 1.5f, -1.8f}, {8, 3, 0.2f});
        wall["tag"] = c.wallTag;
        Json splat = {{"template", "enemy/blood_splatter"},
                      {"name", "Splat"},
                      {"overrides",
                       {{".#KvBloodSplatter", {{"splatNumber", c.splatNumber}, {"directionRandom", 0.5}}}}}};
        Json scene = Json::array({splat});
        if (c.wall) scene.push_back(wall);
        s.load(scene);
        rs::Entity& e = s.entity("Splat");
        auto* splatter = e.getComponent<game::KvBloodSplatter>();
        ASSERT_TRUE(splatter->rayDir && splatter->rayTarget);
        // The shooter stands in front (+z); the splatter looks at the hit.
        e.transform().lookAt({0, 0, 5});
        splatter->Splat();
        // Counted with no frame in between, so the decals must exist when Splat() returns.
        const int decals = splatter->particles->particleCount();
        EXPECT_EQ(decals > 0, c.decals) << c.name << ": " << decals;
        for (const rs::Particle& p : splatter->particles->particles()) {
            EXPECT_TRUE(p.oriented);
            // The decals are expected 0.025 in front of the face, at z = -1.675, and anything from
            // -1.725 to -1.625 passes.
            EXPECT_NEAR(p.position.z, -1.7f + 0.025f, 0.05f) << "on the wall's face";
        }
    }
}

TEST(CharacterIK, TheLeftHandHoldsTheWeaponsGripAndLetsGoAtOnce) {
    Scene s;
    s.load(Json::array({enemytest::floorEntity(Json::array({enemytest::soldier("rifleman", {0, 0, 0})}))}));
    auto& ai = s.ai();
    ai.stopPlaying = true;
    s.te.frames(3);
    rs::Entity& hand = s.entity("Floor/Soldier/Body/LeftArm/LeftForearm/LeftHand");
    EXPECT_LT(glm::length(at(hand) - at(*ai.ArmIKTarget)), 0.05f) << "the hand is on the grip";
    auto* anim = ai.enemyAnimator.get();
    EXPECT_EQ(anim->ikPositionWeight(rs::IkGoal::LeftHand), 1);
    ai.EnableArmIK(false);
    // A single frame is allowed, so the weights have to drop from 1 to 0 in one step and not blend
    // out.
    s.te.frames(1);
    EXPECT_EQ(anim->ikPositionWeight(rs::IkGoal::LeftHand), 0);
    EXPECT_EQ(anim->ikRotationWeight(rs::IkGoal::LeftHand), 0);
    EXPECT_EQ(anim->lookAtWeight(), 0);
}

TEST(DestroyTimer, RemovesItsEntityOnTheFirstFrameAfterItsTimeAndFades) {
    Scene s;
    s.load(Json::array(
        {{{"name", "Fx"}, {"active", false}},
         {{"name", "Spark"},
          {"components",
           Json::array({{{"type", "MeshRenderer"}},
                        {{"type", "KvDestroyTimer"},
                         {"DestroyTime", 1},
                         {"DestroyFX", "Fx"},
                         {"DestroyFXPos", "Spark"},
                         {"Fade", true},
                         {"FadeMaterial", "Spark#MeshRenderer"},
                         {"FadeCurve", Json::array({Json::array({0, 1}), Json::array({1, 0})})}}})}}}));
    // The entity goes away during the test, so it is held by a reference that turns empty; the
    // loop below waits for that.
    rs::Ref<rs::Entity> spark(&s.entity("Spark"));
    s.te.seconds(0.5);
    ASSERT_TRUE(spark);
    const float alpha = spark->getComponent<rs::MeshRenderer>()->material().getColor("_Color").a;
    // The curve runs from 1 at the start to 0 at the end, so half way through the alpha is
    // somewhere in the middle. The wide bounds leave room for the curve's shape.
    EXPECT_GT(alpha, 0.2f);
    EXPECT_LT(alpha, 0.8f);
    int frames = 0;
    // About 30 frames are left at 60 a second; the limit of 100 ends the loop if the entity stays.
    while (spark && frames < 100) {
        s.te.frames(1);
        ++frames;
    }
    EXPECT_FALSE(spark);
    EXPECT_GE(s.e.time().time(), 1.0) << "not before its time";
    // One and a half frames of slack is 1.5 / 60 = 0.025 s: the first frame after the time fits, a
    // second one does not.
    EXPECT_LE(s.e.time().time(), 1.0 + 1.5 / 60) << "but on the first frame after it";
    int effects = 0;
    // The inactive original keeps the plain name \"Fx\", so the suffix makes this count the
    // spawned copies alone.
    s.e.forEachEntity([&](rs::Entity& x) { effects += x.name() == "Fx (Clone)"; });
    EXPECT_EQ(effects, 1) << "left its effect behind";
}

TEST(DestroyTimer, APooledEntityIsDeactivatedAndItsReadyEffectShown) {
    Scene s;
    s.load(Json::array({{{"name", "Fx"}, {"active", false}},
                        {{"name", "Shell"},
                         {"components", Json::array({{{"type", "KvDestroyTimer"},
                                                      {"DestroyTime", 0.5},
                                                      {"UseObjectPooling", true},
                                                      {"DestroyFX", "Fx"},
                                                      {"DestroyFXPos", "Shell"}}})}}}));
    auto* timer = s.entity("Shell").getComponent<game::KvDestroyTimer>();
    // With pooling the effect already exists before the time is up, still hidden, and is merely
    // switched on at the end.
    ASSERT_TRUE(timer->ActualDestroyFX);
    EXPECT_FALSE(timer->ActualDestroyFX->activeSelf());
    // A plain reference will do here, because a pooled entity is switched off and not destroyed.
    rs::Entity& shell = s.entity("Shell");
    s.te.seconds(0.6);
    EXPECT_FALSE(shell.activeSelf());
    EXPECT_TRUE(timer->ActualDestroyFX->activeSelf());
}

TEST(DecalCreator, ADecalLandsOnTheSurfaceBelowAndFollowsItAndNoneOverEmptySpace) {
    // At x = 0 the creator stands over the floor, and at x = 40 it is past the floor's edge with
    // nothing below.
    for (bool overFloor : {true, false}) {
        Scene s;
        Json mark = {{"name", "Mark"}, {"active", false}};
        Json creator = {
            {"name", "Creator"},
            {"position", {overFloor ? 0.0f : 40.0f, 1, 0}},
            {"components",
             Json::array({{{"type", "KvDecalCreator"}, {"DecalMesh", "Mark"}, {"RandomScale", 0.5}}})}};
        s.load(Json::array({mark, enemytest::floorEntity(), creator}));
        rs::Entity* decal = nullptr;
        s.e.forEachEntity([&](rs::Entity& x) {
            if (x.name() == "Mark (Clone)") decal = &x;
        });
        // Checks both passes at once: a copy must exist over the floor and must not exist over
        // empty space.
        ASSERT_EQ(decal != nullptr, overFloor);
        if (!decal) continue;
        EXPECT_NEAR(at(*decal).y, 0.05f, 1e-3f);
        // Being a child of the slab is what makes the decal move along with it.
        EXPECT_EQ(decal->transform().parent(), &s.entity("Floor/Slab").transform());
        // The world scale includes the slab's own, so this also shows that the new parent does not
        // stretch the decal. A RandomScale of 0.5 allows 1 to 1.5, with 0.01 of slack at each end.
        const float grown = decal->transform().lossyScale().y;
        EXPECT_GE(grown, 0.99f);
        EXPECT_LE(grown, 1.51f);
    }
}

}  // namespace
