// What hits do to a soldier or a pod: the deaths by kind (animation, ragdoll, blown apart, pod),
// the damage messages with and without effects and the passive ticks, temperature, the damage
// flash, the chase a hit starts, and deaths on an upper floor staying on that floor.
#include <gtest/gtest.h>

#include <cmath>

#include "enemy_fixture.h"
#include "game/common/messages.h"
#include "game/common/settings_keys.h"
#include "game/enemy/kv_blood_splatter.h"
#include "game/enemy/kv_character_ragdoll.h"
#include "game/enemy/kv_destroy_timer.h"
#include "platform/animation/animation.h"
#include "platform/rendering/rendering.h"

namespace enemytest {

// Counts "EnemyDead" arriving at the soldiers' parent.
class DeathCounter : public rs::Component {
public:
    int deaths = 0;
    void EnemyDead() { ++deaths; }
};
RS_COMPONENT(DeathCounter, "TestDeathCounter") {
    t.message(game::msg::EnemyDead, &DeathCounter::EnemyDead);
}

}  // namespace enemytest

namespace {

using enemytest::Json;
using enemytest::Scene;
using game::KvEnemyAI;

const rs::MessageId kBulletPos("BulletPos"), kTempMod("ApplyTempMod"), kDamage("ApplyDamage"),
    kDamageNoVFX("ApplyDamageNoVFX");

// A hit as a kit bullet delivers it: where the shot was, its temperature change, its damage.
void hit(rs::Entity& target, rs::Vec3 from, int damage, bool blood = true, float temp = 0) {
    target.sendMessage(kBulletPos, from);
    target.sendMessage(kTempMod, temp);
    target.sendMessage(blood ? kDamage : kDamageNoVFX, damage);
}

// A floor (at height y) with a level manager beside it and a death counter on the floor.
Json floorAt(float y, Json children) {
    Json f = enemytest::floorEntity(std::move(children));
    f["position"] = {0, y, 0};
    f["components"].push_back({{"type", "TestDeathCounter"}});
    return f;
}
Json levelManager() {
    return {{"name", "GameManager"}, {"components", Json::array({{{"type", "GameManager"}}})}};
}

int coins(rs::Engine& e) {
    return e.settings().getInt(game::keys::Coins, 0);
}

rs::Entity* rootNamed(rs::Engine& e, const std::string& name) {
    rs::Entity* found = nullptr;
    e.forEachEntity([&](rs::Entity& x) {
        if (x.name() == name && !x.transform().parent() && x.activeSelf()) found = &x;
    });
    return found;
}

float fastestBone(const game::KvCharacterRagdoll& ragdoll) {
    float v = 0;
    for (const auto& b : ragdoll.ragdollBones)
        if (b) v = std::max(v, glm::length(b->getComponent<rs::Rigidbody>()->velocity()));
    return v;
}

struct DeathCase {
    const char* name;
    const char* kind;
    std::vector<int> hits;
    bool blood;
    bool blownApart;  // the entity goes and the blown-apart body flies
    bool ragdoll;     // the bones are let loose
    bool pushed;      // the killing hit pushed a bone
    bool pool;        // the blood pool lies under the body
};

TEST(EnemyDeath, EachKindOfDeathDropsTheTagAtOncePaysOnceAndLeavesItsBody) {
    const DeathCase cases[] = {
        {"animation death", "guard", {60, 40}, true, false, false, false, true},
        {"ragdoll death", "rifleman", {40, 40, 20}, true, false, true, true, true},
        {"a final hit of exactly the threshold", "rifleman", {50, 50}, true, true, true, true, false},
        {"a final hit just under it", "rifleman", {51, 49}, true, false, true, true, true},
        {"a kill without blood", "rifleman", {60, 40}, false, false, true, false, false},
        {"a kill without blood blows apart too", "rifleman", {30, 70}, false, true, true, false, false},
        {"a heavy's own threshold", "heavy", {200, 50}, true, false, true, true, true},
    };
    for (const DeathCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.load(
            Json::array({levelManager(), floorAt(0, Json::array({enemytest::soldier(c.kind, {0, 0, 0})}))}));
        rs::Entity& body = s.entity("Floor/Soldier");
        KvEnemyAI& ai = *body.getComponent<KvEnemyAI>();
        auto* counter = s.entity("Floor").getComponent<enemytest::DeathCounter>();
        auto* ragdoll = body.getComponent<game::KvCharacterRagdoll>();
        rs::Ref<rs::Entity> pool = ai.actualDeathVFX, exploded = ai.actualExplosiveDeathVFX;
        const int before = coins(s.e);
        const rs::Vec3 shot(0, 1.3f, 3);  // in front of the chest
        for (size_t i = 0; i < c.hits.size(); ++i) {
            hit(body, shot, c.hits[i], c.blood);
            const bool last = i + 1 == c.hits.size();
            EXPECT_EQ(body.compareTag("Enemy"), !last) << "the tag drops with the killing hit, not before";
            EXPECT_EQ(ai.dead, last);
        }
        EXPECT_EQ(ai.actualState, KvEnemyAI::Dead);
        EXPECT_EQ(counter->deaths, 1);
        EXPECT_EQ(coins(s.e), before + 10);
        EXPECT_EQ(ai.explosiveDeath, c.blownApart);
        if (ragdoll) {
            EXPECT_EQ(ragdoll->active, c.ragdoll);
            if (c.ragdoll) {
                EXPECT_EQ(fastestBone(*ragdoll) > 0.1f, c.pushed) << fastestBone(*ragdoll);
            }
        }
        EXPECT_EQ(pool->activeSelf(), c.pool);
        if (c.pool) {
            EXPECT_NEAR(pool->transform().position().y,
                        body.transform().position().y + ai.deathVFXHeightOffset, 1e-4f);
        }
        hit(body, shot, 100);  // a dead soldier ignores further hits
        EXPECT_EQ(counter->deaths, 1);
        EXPECT_EQ(coins(s.e), before + 10);
        s.te.frames(1);
        EXPECT_EQ(s.e.find("Floor/Soldier") == nullptr, c.blownApart);
        ASSERT_TRUE(exploded);
        EXPECT_EQ(exploded->activeSelf(), c.blownApart);
        // The splatter outlives the body where it was, but not for ever.
        rs::Entity* splat = rootNamed(s.e, "BloodSplatter (Clone)");
        ASSERT_NE(splat, nullptr) << "the splatter was detached to the scene root";
        EXPECT_NE(splat->getComponent<game::KvDestroyTimer>(), nullptr);
    }
}

// Mended: hit points were flattened to height 0, so on an upper floor the ragdoll push and the
// blast came from metres below (the bodies flew up and off) and the pool lay under the slab.
TEST(EnemyDeath, OnTheTopFloorOfTheTallestTowerTheBodiesStayOnThatFloor) {
    constexpr float kTop = 17.5f;  // the eighth floor's slab top
    struct Case {
        const char* name;
        int damage;
    } cases[] = {{"blown apart", 100}, {"ragdoll", 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.load(Json::array({floorAt(kTop, Json::array({enemytest::soldier("rifleman", {0, 0, 0})}))}));
        rs::Entity& body = s.entity("Floor/Soldier");
        KvEnemyAI& ai = *body.getComponent<KvEnemyAI>();
        rs::Ref<rs::Entity> exploded = ai.actualExplosiveDeathVFX;
        auto* ragdoll = body.getComponent<game::KvCharacterRagdoll>();
        // Shot from the cabin outside the floor, a little above.
        const rs::Vec3 chest = body.transform().position() + rs::Vec3(0, 1.3f, 0.3f);
        while (!ai.dead) hit(body, chest, c.damage);
        const bool blownApart = c.damage >= ai.damageThreshold;  // the soldier goes with this frame
        if (!blownApart) {
            EXPECT_NEAR(ai.actualDeathVFX->transform().position().y, kTop + ai.deathVFXHeightOffset, 1e-3f);
        }
        s.te.seconds(3.0);
        const game::KvCharacterRagdoll& pieces =
            blownApart ? *exploded->getComponent<game::KvCharacterRagdoll>() : *ragdoll;
        ASSERT_FALSE(pieces.ragdollBones.empty());
        for (const auto& b : pieces.ragdollBones) {
            const rs::Vec3 p = b->transform().position();
            EXPECT_GT(p.y, kTop - 0.3f) << b->name();
            EXPECT_LT(p.y, kTop + 2.0f) << b->name();
            EXPECT_LT(std::abs(p.x), 6.0f) << b->name();
            EXPECT_LT(std::abs(p.z), 6.0f) << b->name();
        }
    }
}

TEST(EnemyDamage, AFullHitReactsAHitWithoutBloodOnlyCostsHealth) {
    for (bool blood : {true, false}) {
        SCOPED_TRACE(blood ? "ApplyDamage" : "ApplyDamageNoVFX");
        Scene s;
        // Facing away from the player, who is out of sight: no target when the shot lands.
        s.load(Json::array({floorAt(0, Json::array({enemytest::soldier("rifleman", {0, 0, 0}, 180)})),
                            enemytest::player({0, 0, 5})}));
        rs::Entity& body = s.entity("Floor/Soldier");
        KvEnemyAI& ai = *body.getComponent<KvEnemyAI>();
        ASSERT_EQ(ai.playerTransform.get(), nullptr);
        auto* splat = ai.actualSplatVFX.get();
        auto* decals = splat->entity().getComponentInChildren<rs::ParticleSystem>();
        const int decalsBefore = decals->particleCount();
        hit(body, {0, 1.3f, 4.5f}, 30, blood);
        EXPECT_EQ(ai.Health, 70);
        EXPECT_EQ(ai.Damaged, blood);
        EXPECT_EQ(decals->particleCount() > decalsBefore, blood) << "the splatter splats";
        // A shot soldier turns on the nearest candidate and goes after it.
        EXPECT_EQ(ai.playerTransform.get() == &s.entity("Player"), blood);
        EXPECT_EQ(ai.actualState == KvEnemyAI::ChasingPlayer, blood);
        EXPECT_EQ(glm::length(ai.LastHitPos - rs::Vec3(0, 1.3f, 4.5f)), 0.0f) << "the hit keeps its height";
    }
}

TEST(EnemyDamage, ThePodsSideComesFromTheGroundPlaneAndTwoLethalHitsInOneFrameKillOnce) {
    Scene s;
    Json pod = {
        {"name", "Pod"},
        {"tag", "Enemy"},
        {"layer", "Enemy"},
        {"position", {0, 0, 0}},
        {"components",
         Json::array(
             {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
              {{"type", "CharacterController"}, {"center", {0, 0.5, 0}}, {"radius", 0.5}, {"height", 1}},
              {{"type", "NavMeshAgent"}, {"radius", 0.5}, {"height", 1}},
              {{"type", "Animator"}, {"controller", "soldier"}},
              {{"type", "KvEnemyAI"}, {"Health", 60}}})},
        {"children",
         Json::array(
             {{{"name", "Root"},
               {"position", {0, 0.5, 0}},
               {"components",
                Json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"mass", 2}},
                             {{"type", "SphereCollider"}, {"enabled", false}, {"radius", 0.45}}})}}})}};
    s.load(Json::array({levelManager(), floorAt(0, Json::array({pod}))}));
    rs::Entity& body = s.entity("Floor/Pod");
    KvEnemyAI& ai = *body.getComponent<KvEnemyAI>();
    ai.type = KvEnemyAI::Pod;  // "type" in scene data names the component
    rs::Animator& anim = *ai.enemyAnimator;
    // Forward is +z. A shot from high above and in front is still "in front".
    hit(body, {0.5f, 12, 2}, 10);
    EXPECT_EQ(anim.getInteger("Side"), 1);
    hit(body, {0.5f, -3, -2}, 10);
    EXPECT_EQ(anim.getInteger("Side"), 0);
    const int before = coins(s.e);
    rs::Entity& root = s.entity("Floor/Pod/Root");
    hit(body, {0, 0.5f, 2}, 50);
    hit(body, {0, 0.5f, 2}, 50);
    EXPECT_EQ(s.entity("Floor").getComponent<enemytest::DeathCounter>()->deaths, 1);
    EXPECT_EQ(coins(s.e), before + 10);
    EXPECT_EQ(body.name(), "Pod_DEAD");
    EXPECT_TRUE(root.getComponent<rs::SphereCollider>()->enabled());
    auto* rb = root.getComponent<rs::Rigidbody>();
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_LT(rb->velocity().z, -1.0f) << "pushed away from the hit";
    EXPECT_LT(rb->velocity().y, 0.5f) << "not launched: the hit was at the body's own height";
}

TEST(EnemyTemperature, TicksTintsAndEffectsFollowTheTemperature) {
    struct Case {
        const char* name;
        float change;
        float frozen, burning;
        int ticks;  // 5-point ticks in 3.5 s
    } cases[] = {
        {"frozen", -0.5f, 0.5f, 0, 3},
        {"burning", 1.0f, 0, 1, 3},
        {"clamped hot", 5.0f, 0, 1, 3},
        {"clamped cold", -5.0f, 1, 0, 3},
        {"neutral", 0, 0, 0, 0},
        // A change that comes back to 1 only up to rounding is neutral.
        {"back to neutral by rounding", 0.1f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        Json ai = {{"frozenVFX", "template:kit/laser_hit"}, {"burningVFX", "template:kit/muzzle_flash"}};
        s.load(Json::array({floorAt(0, Json::array({enemytest::soldier("guard", {0, 0, 0}, 0, ai)}))}));
        KvEnemyAI& a = s.ai();
        a.ApplyTempMod(c.change);
        if (std::string(c.name) == "back to neutral by rounding")
            for (int i = 0; i < 3; ++i) a.ApplyTempMod(-c.change / 3);
        s.te.seconds(3.5);
        EXPECT_EQ(a.Health, 100 - 5 * c.ticks);
        auto* r = a.MeshRenderers.front().get();
        EXPECT_NEAR(r->drawnMaterial().getFloat("_FrozenMix"), c.frozen, 1e-5f);
        EXPECT_NEAR(r->drawnMaterial().getFloat("_BurningMix"), c.burning, 1e-5f);
        EXPECT_EQ(a.actualFrozenVFX->activeSelf(), c.frozen > 0);
        EXPECT_EQ(a.actualBurningVFX->activeSelf(), c.burning > 0);
    }
}

TEST(EnemyTemperature, ABurningSoldierDiesOfItsTicksWithoutAPushOrAPool) {
    Scene s;
    s.load(
        Json::array({levelManager(), floorAt(0, Json::array({enemytest::soldier("rifleman", {0, 0, 0})}))}));
    KvEnemyAI& a = s.ai();
    a.Health = 10;
    a.ApplyTempMod(0.5f);
    const int before = coins(s.e);
    s.te.seconds(2.2);  // two ticks; the level manager decides the level only from 2.5 s on
    EXPECT_TRUE(a.dead);
    EXPECT_EQ(coins(s.e), before + 10);
    EXPECT_FALSE(a.actualDeathVFX->activeSelf());
    EXPECT_TRUE(a.getComponent<game::KvCharacterRagdoll>()->active);
}

TEST(EnemyDamage, TheDamageFlashStartsAtOneAndFadesByFifteenFrameTimesOfItsValue) {
    Scene s;
    s.load(Json::array({floorAt(0, Json::array({enemytest::soldier("guard", {0, 0, 0})}))}));
    KvEnemyAI& a = s.ai();
    ASSERT_FALSE(a.MeshRenderers.empty());
    hit(a.entity(), {0, 1.3f, 3}, 10);
    float expected = 1;
    for (float dt : {1.0f / 60, 1.0f / 20, 1.0f / 144}) {
        s.te.frames(1, dt);
        expected *= 1 - 15 * dt;
        for (const auto& r : a.MeshRenderers)
            EXPECT_NEAR(r->drawnMaterial().getFloat("_DamageFX"), expected, 1e-5f);
    }
    s.te.seconds(8);
    EXPECT_FALSE(a.Damaged);
    EXPECT_EQ(a.MeshRenderers.front()->drawnMaterial().getFloat("_DamageFX"), 0.0f);
}

}  // namespace
