// The shipped weapon templates: each kind works as built, and the soldiers' weapons are tuned so a
// soldier hits the circling cabin now and then but not every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "game/kitweapons/kv_light_animator.h"
#include "game/kitweapons/kv_weapon_laser_beam.h"
#include "game/kitweapons/kv_weapon_list.h"
#include "kit_fixture.h"

namespace {

using kitrig::Json;
using kitrig::node;

// A soldier holding a copy of a shipped weapon template, aiming at "Cabin".
struct Shipped : ::testing::Test {
    rstest::TestEngine te;
    rs::Engine& e = te.engine();

    game::KvWeapon& arm(const std::string& weapon, Json extra = Json::array()) {
        Json hand = node("Hand", Json::array(), {{"position", {0, 1.3, 0.3}}});
        hand["children"] = Json::array(
            {{{"template", "kit/weapons/" + weapon},
              {"name", "Gun"},
              {"overrides",
               {{".#KvWeapon",
                 {{"AIWeapon", true}, {"team", 1}, {"Player", "Soldier"}, {"AIEnemyTarget", "Cabin"}}}}}}});
        Json soldier = node("Soldier", Json::array({{{"type", "AudioSource"}, {"playOnAwake", false}}}));
        soldier["children"] = Json::array({hand});
        Json entities = Json::array({soldier});
        for (auto& x : extra) entities.push_back(x);
        te.loadScene(Json{{"entities", entities}}.dump());
        te.frames(1);
        return *e.find("Soldier/Hand/Gun")->getComponent<game::KvWeapon>();
    }
};

TEST_F(Shipped, WeaponListNamesOneWeaponOfEveryKind) {
    auto* list = te->scenes().assetAs<game::KvWeaponList>("kit_weapon_list");
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->weapons.size(), 6u);
    std::vector<int> kinds;
    for (const auto& w : list->weapons) {
        ASSERT_TRUE(w);
        auto* weapon = w->getComponent<game::KvWeapon>();
        ASSERT_NE(weapon, nullptr) << w->name();
        kinds.push_back(weapon->Type);
    }
    for (int k = game::KvWeapon::Pistol; k <= game::KvWeapon::Laser; ++k)
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), k), kinds.end()) << "kind " << k;
}

TEST_F(Shipped, EveryKindFiresAsBuilt) {
    const Json cabin = node("Cabin", Json::array(), {{"position", {0, 0, 12}}});
    for (const char* name : {"pistol", "rifle", "minigun", "rocket_launcher", "melee", "laser",
                             "enemy_pistol", "enemy_rifle", "enemy_minigun"}) {
        SCOPED_TRACE(name);
        game::KvWeapon& w = arm(name, Json::array({cabin}));
        rs::Entity& gun = w.entity();
        EXPECT_NE(gun.transform().find("ArmIK"), nullptr) << "a grip for the off hand";
        ASSERT_TRUE(w.ShootFXPos);
        ASSERT_TRUE(w.ShootFXLight);
        auto* light = w.ShootFXLight->entity().getComponent<game::KvLightAnimator>();
        ASSERT_NE(light, nullptr);
        EXPECT_TRUE(w.Audio) << "the soldier's audio source";
        if (w.Type == game::KvWeapon::Melee) {
            EXPECT_TRUE(w.GameBullets.empty());
            w.AIAttackMelee(w.ShootFXPos->transform().position() + rs::Vec3(0, -1, 0.5f), &gun);
            EXPECT_TRUE(light->Animate);
            continue;
        }
        w.Shoot();
        EXPECT_TRUE(light->Animate) << "the muzzle flares";
        EXPECT_TRUE(w.Muzzle && w.Muzzle->activeSelf()) << "the flash plays";
        EXPECT_EQ(w.ActualBullets, w.Bullets - 1);
        if (w.Type == game::KvWeapon::Laser) {
            ASSERT_EQ(w.actualBeams.size(), 1u);
            EXPECT_TRUE(w.actualBeams[0]->getComponent<game::KvWeaponLaserBeam>()->isActive);
            continue;
        }
        EXPECT_EQ(static_cast<int>(w.GameBullets.size()), w.Bullets * w.BulletsPerShoot);
        rs::Entity& b = *w.GameBullets[0];
        EXPECT_TRUE(b.activeSelf());
        EXPECT_EQ(b.tag(), "Bullets");
        EXPECT_EQ(e.layerName(b.layer()), "Bullets");
        auto* body = b.getComponent<rs::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->useGravity());
        EXPECT_FALSE(body->isKinematic());
        EXPECT_NE(b.getComponentInChildren<rs::TrailRenderer>(), nullptr);
        te.seconds(w.bulletTimeToLive + 0.1);
        EXPECT_FALSE(b.activeSelf()) << "expired back into the pool";
    }
}

// A floor's soldiers along the parapet of a tower, the cabin circling it at the helicopter's
// radius and speed. Each soldier fires at its weapon's rate while the cabin is 10 to 15 units
// away (its aiming range); bullets pass each other, so every shot is an independent sample.
struct Exposure {
    int shots = 0;
    int hits = 0;
    float soldierSeconds = 0;  // summed over the soldiers, with the cabin in range
};

Exposure fireAtCircle(Shipped& s, const std::string& weapon, int soldiers, float seconds) {
    const float radius = 11, degreesPerSecond = 12, parapet = 5;
    Json entities = Json::array();
    entities.push_back(
        node("Cabin",
             Json::array(
                 {{{"type", "CapsuleCollider"}, {"center", {0, 0.9, 0}}, {"radius", 0.35}, {"height", 1.8}},
                  {{"type", "Rigidbody"}, {"isKinematic", true}},
                  {{"type", "KitRecorder"}}}),
             {{"tag", "Player"}, {"position", {0, 0, radius}}}));
    for (int i = 0; i < soldiers; ++i) {
        const std::string name = "Soldier" + std::to_string(i);
        const float a = static_cast<float>(i) * 360.0f / static_cast<float>(soldiers) * rs::math::kDegToRad;
        Json hand = node("Hand", Json::array(), {{"position", {0, 1.3, 0.3}}});
        hand["children"] = Json::array(
            {{{"template", "kit/weapons/" + weapon},
              {"name", "Gun"},
              {"overrides",
               {{".#KvWeapon",
                 {{"AIWeapon", true}, {"team", 1}, {"Player", name}, {"AIEnemyTarget", "Cabin"}}}}}}});
        Json soldier =
            node(name, Json::array(), {{"position", {std::sin(a) * parapet, 0, std::cos(a) * parapet}}});
        soldier["children"] = Json::array({hand});
        entities.push_back(soldier);
    }
    s.te.loadScene(Json{{"entities", entities}}.dump());
    s.te.frames(1);
    rs::Entity& cabin = *s.e.find("Cabin");
    Exposure out;
    std::vector<float> cooldown(static_cast<size_t>(soldiers), 0.0f);
    std::vector<rs::Entity*> bodies;
    std::vector<game::KvWeapon*> weapons;
    for (int i = 0; i < soldiers; ++i) {
        bodies.push_back(s.e.find("Soldier" + std::to_string(i)));
        weapons.push_back(
            bodies.back()->transform().find("Hand/Gun")->entity().getComponent<game::KvWeapon>());
    }
    // At 30 frames a second, the phone's low end (bullets cover the same distance per second).
    const float dt = 1.0f / 30;
    for (float t = 0; t < seconds; t += dt) {
        const float a = t * degreesPerSecond * rs::math::kDegToRad;
        cabin.transform().setPosition({std::sin(a) * radius, 0, std::cos(a) * radius});
        for (int i = 0; i < soldiers; ++i) {
            rs::Entity& soldier = *bodies[static_cast<size_t>(i)];
            game::KvWeapon& w = *weapons[static_cast<size_t>(i)];
            const rs::Vec3 to = cabin.transform().position() - soldier.transform().position();
            const float d = glm::length(to);
            soldier.transform().setRotation(rs::math::lookRotation({to.x, 0, to.z}));
            float& c = cooldown[static_cast<size_t>(i)];
            c -= dt;
            if (d < 10 || d > 15) continue;
            out.soldierSeconds += dt;
            if (c <= 0 && !w.Reloading && w.ActualBullets > 0) {
                w.Shoot();
                ++out.shots;
                c = w.FireRate;
            }
        }
        s.te.frames(1, dt);
    }
    for (const auto& m : cabin.getComponent<kitrig::Recorder>()->log)
        if (m.rfind("ApplyDamage", 0) == 0) ++out.hits;
    return out;
}

TEST_F(Shipped, SoldiersHitTheCirclingCabinSometimesButNotAlways) {
    for (const char* name : {"enemy_pistol", "enemy_rifle", "enemy_minigun"}) {
        SCOPED_TRACE(name);
        // Twenty-four soldiers round the parapet, two turns of the helicopter.
        const Exposure x = fireAtCircle(*this, name, 24, 60);
        const float rate = static_cast<float>(x.hits) / static_cast<float>(x.shots);
        const float perMinute = static_cast<float>(x.hits) * 60 / x.soldierSeconds;
        std::printf("%s: %d shots, %d hits (%.0f%%), %.1f lives a minute per soldier in range\n", name,
                    x.shots, x.hits, rate * 100, perMinute);
        EXPECT_GE(rate, 0.04f) << "a soldier in range is a threat";
        EXPECT_LE(rate, 0.35f) << "but misses a moving cabin more often than not";
        // A turn (a floor) keeps a soldier in range for about 12 s: at most about half a life per
        // soldier and floor, so a floor of two to five soldiers costs a few of the ten lives.
        EXPECT_LE(perMinute, 3.5f);
    }
}

}  // namespace
