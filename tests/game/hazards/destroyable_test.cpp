// Destroyable props: the health bar, hits, burning, the blast that chains from prop to prop and
// hits each entity once, the cameras it shakes, the kit's team test; and the destroy timer of a
// pooled entity that comes back.
#include <gtest/gtest.h>

#include "game/enemy/kv_destroy_timer.h"
#include "game/enemy/kv_destroyable_actor.h"
#include "game/kitweapons/kv_fighters.h"
#include "hazard_fixture.h"

namespace {

using game::KvDestroyableActor;
using hazards::Json;

// The entries of `fields` are copied in after the component's type, so a test states only what it
// needs. The bar is a child entity, named by its path: "Prop/Bar" for a prop called Prop.
Json prop(const std::string& name, rs::Vec3 pos, Json fields = Json::object()) {
    Json kv = {{"type", "KvDestroyableActor"}};
    for (auto& [k, v] : fields.items()) kv[k] = v;
    return {
        {"name", name},
        {"tag", "Destroyable"},
        {"position", hazards::vec(pos)},
        {"components",
         Json::array({{{"type", "BoxCollider"}, {"size", {1, 1, 1}}}, kv, {{"type", "HazardTestRecorder"}}})},
        {"children",
         Json::array({{{"name", "Bar"},
                       {"components", Json::array({{{"type", "RectTransform"}}, {{"type", "Image"}}})}}})}};
}

// The x scale is the health left over the full health: 100 less 60 gives 0.4, and 30 more gives
// 0.1. With 70 instead, the health would be -30 and the scale has to stop at 0.
TEST(DestroyableTest, HealthBarShowsTheShareLeftInFloatsClampedAndFlat) {
    struct Case {
        int health;
        std::vector<int> hits;
        float scale;
    };
    const Case cases[] = {
        {100, {60}, 0.4f},      // an integer share would be 0 here
        {100, {60, 30}, 0.1f},  //
        {100, {60, 70}, 0.0f},  // overkill: empty, never inside out
        {0, {1}, 0.0f},         // no health to divide by
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        hazards::Scene s;
        s.load(Json::array({prop(
            "Prop", {0, 0, 0}, {{"Health", c.health}, {"HealthBar", "Prop/Bar"}, {"RadialDamage", false}})}));
        // No frame runs between the hits and the reads below. An entity is removed at the end of a
        // frame, so a prop at zero health can still be looked up.
        for (int h : c.hits) s.entity("Prop").sendMessage(rs::MessageId("ApplyDamage"), h);
        const rs::Vec3 scale = s.e.find("Prop/Bar")
                                   ? s.e.find("Prop/Bar")->transform().localScale()
                                   : s.get<KvDestroyableActor>("Prop").HealthBar->transform().localScale();
        EXPECT_FLOAT_EQ(scale.x, c.scale);
        EXPECT_FLOAT_EQ(scale.y, 0.6f);
        EXPECT_FLOAT_EQ(scale.z, 1.0f);
    }
}

// The whole chain runs inside the one message sent to A, so the flags are read before a frame
// passes. B and C have 50 health, exactly what one blast takes, and Far stands 5 beyond C, out of
// reach.
TEST(DestroyableTest, ABlastChainsToTheNextPropAndHitsEachEntityOnce) {
    hazards::Scene s;
    // A player with two colliders stands in the first prop's blast.
    Json twoColliders = hazards::player(
        "Player", {-1.2f, 0, 0}, true, 100,
        Json::array({{{"type", "SphereCollider"}, {"center", {0, 1.6, 0}}, {"radius", 0.3}}}));
    s.load(Json::array(
        {prop("A", {0, 0, 0}, {{"Health", 10}}),
         prop("B", {1.5f, 0, 0}, {{"Health", 50}}),
         prop("C", {3.0f, 0, 0}, {{"Health", 50}}),
         prop("Far", {8, 0, 0}, {{"Health", 50}}),
         twoColliders,
         {{"name", "PlayerCamera"}, {"components", Json::array({{{"type", "HazardTestCamera"}}})}}}));
    hazards::Recorder& player = s.recorder("Player");
    auto& camera = s.get<hazards::CameraProbe>("PlayerCamera");
    s.entity("A").sendMessage(rs::MessageId("ApplyDamage"), 20);
    // B takes A's 50 and goes up, and its blast takes C.
    EXPECT_TRUE(s.get<KvDestroyableActor>("A").Destroyed);
    EXPECT_TRUE(s.get<KvDestroyableActor>("B").Destroyed);
    EXPECT_TRUE(s.get<KvDestroyableActor>("C").Destroyed);
    EXPECT_FALSE(s.get<KvDestroyableActor>("Far").Destroyed);
    // The player is 1.2 from A but 2.7 from B and 4.2 from C, so only A's blast reaches it. A
    // second entry would mean the capsule and the sphere were each damaged.
    EXPECT_EQ(player.count("ApplyDamage 50"), 1);
    EXPECT_EQ(player.log.front(), "PlayerTeam 3");
    EXPECT_EQ(camera.explosionShakes, 3);
    // B blasts 1.5 away from A, which is already destroyed and must not go up again.
    EXPECT_EQ(s.recorder("A").count("ActorDestroyed"), 1);
    s.frames(1);
    EXPECT_EQ(s.e.find("A"), nullptr);
    EXPECT_EQ(s.e.find("C"), nullptr);
    EXPECT_NE(s.e.find("Far"), nullptr);
}

// Each burn takes 5: 12 falls to 7 in the first 1.1 seconds, then to 2 and to -3, which destroys
// the prop. The bar keeps scale 1 at 7 of 12, where a hit would have set about 0.58.
TEST(DestroyableTest, BurningCostsFiveAboutOnceASecondAndTheBarStays) {
    hazards::Scene s;
    s.load(Json::array(
        {prop("Prop", {0, 0, 0}, {{"Health", 12}, {"HealthBar", "Prop/Bar"}, {"RadialDamage", false}})}));
    auto& p = s.get<KvDestroyableActor>("Prop");
    s.entity("Prop").sendMessage(rs::MessageId("ApplyTempMod"), 0.5f);
    s.seconds(1.1);
    EXPECT_EQ(p.ActualHealth, 7);
    EXPECT_FLOAT_EQ(p.HealthBar->transform().localScale().x, 1.0f);
    // The Ref turns empty when the prop goes; the plain reference `p` must not be used after the
    // next wait.
    rs::Ref<KvDestroyableActor> ref = &p;
    s.seconds(2.0);
    EXPECT_FALSE(ref);  // destroyed by its burning, and gone at the end of that frame
    EXPECT_EQ(s.e.find("Prop"), nullptr);
}

// The optional keeps team 0 apart from having no team at all.
TEST(DestroyableTest, TheKitReadsThePropsTeamAndAPropThatIsNotDestroyableOnlyBurns) {
    hazards::Scene s;
    s.load(Json::array({prop("Ours", {0, 0, 0}, {{"team", 0}}),
                        prop("Solid", {5, 0, 0}, {{"Destroyable", false}}),
                        {{"name", "Plain"}}}));
    EXPECT_EQ(game::kv::DestroyableTeam(s.entity("Ours")), 0);
    EXPECT_EQ(game::kv::DestroyableTeam(s.entity("Plain")), std::nullopt);
    s.entity("Solid").sendMessage(rs::MessageId("ApplyDamage"), 500);
    EXPECT_FALSE(s.get<KvDestroyableActor>("Solid").Destroyed);
}

// Pooling deactivates the shell instead of destroying it, so the reference stays usable. Once it
// is back, 0.5 seconds leave it active and 0.5 + 0.6 = 1.1 pass the full second.
TEST(DestroyTimerTest, APooledEntityThatComesBackWaitsItsFullTimeAgain) {
    hazards::Scene s;
    s.load(Json::array(
        {{{"name", "Shell"},
          {"components",
           Json::array({{{"type", "KvDestroyTimer"}, {"UseObjectPooling", true}, {"DestroyTime", 1}}})}}}));
    rs::Entity& shell = s.entity("Shell");
    s.seconds(1.1);
    EXPECT_FALSE(shell.activeSelf());
    shell.setActive(true);
    s.seconds(0.5);
    EXPECT_TRUE(shell.activeSelf());
    s.seconds(0.6);
    EXPECT_FALSE(shell.activeSelf());
}

}  // namespace
