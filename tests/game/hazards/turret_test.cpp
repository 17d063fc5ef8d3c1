// Turrets: which candidate they choose (list order, dead, removed, outside the cone, too far, no
// fighter, a noise sphere in the line of fire), the team their weapon shoots for, firing, the time
// limit.
#include <gtest/gtest.h>

#include "game/enemy/kv_turret.h"
#include "game/kitweapons/kv_weapon.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "hazard_fixture.h"

namespace {

using game::KvTurret;
using hazards::Json;

// Builds the turret as scene JSON. The caller's fields are laid over the defaults, so a test names
// only what it changes. The names of the two children must match the paths in weaponSlot and
// Target, and the trigger sphere of radius 10 is what candidates have to enter.
Json turret(Json fields = Json::object()) {
    Json kv = {{"type", "KvTurret"},
               {"weaponSlot", "Turret/Mount"},
               {"weapon", "template:kit/weapons/enemy_rifle"},
               {"Target", "Turret/AimTarget"},
               {"attackPlayers", true},
               {"attackEnemies", false},
               {"rotationSpeed", 4}};
    for (auto& [k, v] : fields.items()) kv[k] = v;
    return {
        {"name", "Turret"},
        {"tag", "Destroyable"},
        {"components",
         Json::array({{{"type", "BoxCollider"}, {"center", {0, 0.6, 0}}, {"size", {1.2, 1.2, 1.2}}},
                      {{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 10}},
                      kv})},
        {"children", Json::array({{{"name", "Mount"}, {"position", {0, 1.3, 0}}}, {{"name", "AimTarget"}}})}};
}

// One character offered to the turret. Dead and Removed are applied only after everyone has
// entered, so the turret has already listed them; NoFighter is built without an inventory from the
// start.
struct Candidate {
    std::string name;
    rs::Vec3 at;
    enum Kind { Alive, Dead, Removed, NoFighter } kind = Alive;
};

// The order of enterInOrder is the order of the moves into the trigger, which lets a case show
// whether the choice depends on who came first.
struct Case {
    const char* what;
    std::vector<Candidate> enterInOrder;
    const char* chosen;  // null: none
};

// Both points lie straight ahead on +z and inside the trigger radius of 10, so between these two
// only distance or the candidate's condition can decide.
constexpr rs::Vec3 kNear{0, 0, 4}, kFar{0, 0, 7};

TEST(TurretTest, ChoosesTheNearestLivingCandidateInItsConeAndLineOfFireWhateverTheOrder) {
    // The off-axis points keep kNear's distance of about 4, so only the angle differs: atan(2.57 /
    // 3.06) is 40 degrees, atan(2.06 / 3.43) is 31. Edge stands at 10.2, past the sphere's radius;
    // it must still enter the list but not be chosen.
    const Case cases[] = {
        {"far entered first", {{"Far", kFar}, {"Near", kNear}}, "Near"},
        {"near entered first", {{"Near", kNear}, {"Far", kFar}}, "Near"},
        {"near is dead", {{"Near", kNear, Candidate::Dead}, {"Far", kFar}}, "Far"},
        {"dead one last", {{"Far", kFar}, {"Near", kNear, Candidate::Dead}}, "Far"},
        {"near was removed", {{"Near", kNear, Candidate::Removed}, {"Far", kFar}}, "Far"},
        {"near is 40 degrees off", {{"Near", {2.57f, 0, 3.06f}}, {"Far", kFar}}, "Far"},
        {"31 degrees off is inside", {{"Near", {2.06f, 0, 3.43f}}}, "Near"},
        {"near has no inventory", {{"Near", kNear, Candidate::NoFighter}, {"Far", kFar}}, "Far"},
        {"aim point beyond reach", {{"Edge", {0, 0, 10.2f}}}, nullptr},
        {"only a dead one", {{"Near", kNear, Candidate::Dead}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hazards::Scene s;
        Json entities = Json::array({turret()});
        for (size_t i = 0; i < c.enterInOrder.size(); ++i) {
            const Candidate& k = c.enterInOrder[i];
            // Everyone starts more than 40 units away and 3 apart, outside the trigger, so that
            // nobody is listed before the moves below.
            entities.push_back(hazards::player(k.name, {30.0f + 3.0f * static_cast<float>(i), 0, 30},
                                               k.kind != Candidate::NoFighter));
        }
        s.load(entities);
        for (const Candidate& k : c.enterInOrder) s.move(k.name, k.at);
        auto& t = s.get<KvTurret>("Turret");
        // Checks that each candidate really was listed, the one without an inventory included.
        // Otherwise a case could pass merely because its rejected candidate never arrived.
        ASSERT_EQ(t.playerGO.size(), c.enterInOrder.size());
        for (const Candidate& k : c.enterInOrder) {
            if (k.kind == Candidate::Dead) s.get<game::KvTopDownCharInventory>(k.name).isDead = true;
            if (k.kind == Candidate::Removed) s.e.destroyImmediate(s.entity(k.name));
        }
        // Gives the turret time to drop the dead and removed entries and choose again before its
        // state is read.
        s.frames(2);
        if (c.chosen) {
            EXPECT_EQ(t.actualState, KvTurret::ChasingTarget);
            // The choice is read from the aim marker, which must sit on the chosen character's own
            // position.
            const rs::Vec3 marker = s.entity("Turret/AimTarget").transform().position();
            EXPECT_NEAR(glm::length(marker - s.entity(c.chosen).transform().position()), 0, 1e-4f);
        } else {
            EXPECT_EQ(t.actualState, KvTurret::Idle);
        }
        // Dead and removed candidates leave the list.
        for (const rs::Ref<rs::Entity>& r : t.playerGO) {
            ASSERT_TRUE(r);
            EXPECT_NE(r->name(), "Removed");
            // A listed candidate may lack an inventory, as in the NoFighter case, so the dead
            // check applies only where there is one.
            if (auto* inv = r->getComponent<game::KvTopDownCharInventory>()) {
                EXPECT_FALSE(inv->isDead);
            }
        }
    }
}

TEST(TurretTest, ANoiseSphereInTheLineOfFireDoesNotHideThePlayerAndTheTurretFires) {
    hazards::Scene s;
    // The sphere covers z from 1.2 to 2.8, between the mount at z 0 and the player at z 4. It is a
    // trigger, so it must not count as cover.
    Json noise = {
        {"name", "Noise"},
        {"tag", "Noise"},
        {"position", {0, 1.5, 2}},
        {"components", Json::array({{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.8}}})}};
    s.load(Json::array({turret(), noise, hazards::player("P", {30, 0, 30})}));
    s.move("P", kNear);
    auto& t = s.get<KvTurret>("Turret");
    auto* w = t.weaponComp.get();
    ASSERT_NE(w, nullptr);
    const int before = w->ActualBullets;
    s.seconds(1.0);
    EXPECT_EQ(t.actualState, KvTurret::ChasingTarget);
    EXPECT_LT(w->ActualBullets, before);
    // The turret faces its target, level.
    const rs::Vec3 f = s.entity("Turret/Mount").transform().forward();
    // 0.95 allows the mount to be up to about 18 degrees off +z, which leaves room for a turn that
    // is still settling.
    EXPECT_GT(f.z, 0.95f);
    EXPECT_NEAR(f.y, 0, 1e-4f);
}

TEST(TurretTest, TheWeaponShootsForTheSideItSparesAndATimeLimitStopsItForGood) {
    struct Flags {
        bool players, enemies;
        int team;
    };
    // Columns are attackPlayers, attackEnemies and the expected team. The last two rows both give
    // 0, but only the third gets it from the turret's choice of side.
    for (const Flags& f :
         {Flags{true, true, 3}, Flags{true, false, 1}, Flags{false, true, 0}, Flags{false, false, 0}}) {
        hazards::Scene s;
        s.load(Json::array({turret({{"attackPlayers", f.players}, {"attackEnemies", f.enemies}})}));
        // Neither: the weapon keeps its own team (the rifle template has none, 0).
        EXPECT_EQ(s.get<KvTurret>("Turret").weaponComp->team, f.team) << f.players << f.enemies;
    }
    hazards::Scene s;
    s.load(Json::array({turret({{"timeLimit", 2}}), hazards::player("P", {30, 0, 30})}));
    // The gun hangs directly under the mount, so turning the mount turns the gun with it.
    EXPECT_EQ(s.get<KvTurret>("Turret").weaponGO->transform().parent(),
              &s.entity("Turret/Mount").transform());
    // Runs just past the limit of 2 s with the player still far away. The player enters only
    // afterwards, so the empty list below shows that a stopped turret takes no new candidates.
    s.seconds(2.1);
    auto& t = s.get<KvTurret>("Turret");
    EXPECT_FALSE(t.isActive);
    s.move("P", kNear);
    s.frames(5);
    EXPECT_TRUE(t.playerGO.empty());
    EXPECT_EQ(t.actualState, KvTurret::Idle);
}

TEST(TurretTest, ATurretWithAPropsHealthIsShotToPiecesWithItsGun) {
    hazards::Scene s;
    Json t = turret();
    // With 30 health and hits of 20, the first hit leaves 10 and the second takes it below zero.
    // The turret must therefore survive exactly one hit.
    t["components"].push_back({{"type", "KvDestroyableActor"}, {"Health", 30}, {"RadialDamage", false}});
    s.load(Json::array({t}));
    // Taken while the turret still stands, because the gun can't be looked up through it
    // afterwards. The reference must read empty at the end, which shows that the gun went too.
    rs::Ref<rs::Entity> gun = s.get<KvTurret>("Turret").weaponGO;
    ASSERT_TRUE(gun);
    s.entity("Turret").sendMessage(rs::MessageId("ApplyDamage"), 20);
    s.frames(1);
    EXPECT_NE(s.e.find("Turret"), nullptr);
    s.entity("Turret").sendMessage(rs::MessageId("ApplyDamage"), 20);
    s.frames(1);
    EXPECT_EQ(s.e.find("Turret"), nullptr);
    EXPECT_FALSE(gun);
}

}  // namespace
