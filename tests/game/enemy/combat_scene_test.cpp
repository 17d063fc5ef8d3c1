// The combat loop in a seeded, headless scene: a level manager, a tower floor with soldiers from
// the shipped templates and the player's rig with its inventory. Soldiers see the player and
// fire at their gun's rate, each rifle hit costs a life and a tenth of the health; the player's bullets
// kill soldiers for coins, and the last death wins the level; no lives left, or the inventory's
// death, loses it.
#include <gtest/gtest.h>

#include <vector>

#include "enemy_fixture.h"
#include "game/common/settings_keys.h"
#include "game/kitweapons/kv_weapon.h"
#include "game/level/game_manager.h"
#include "game/topdown/kv_top_down_char_inventory.h"

namespace {

using enemytest::Json;
using enemytest::Scene;
using game::KvEnemyAI;

Json levelManager() {
    return {{"name", "GameManager"}, {"components", Json::array({{{"type", "GameManager"}}})}};
}
// The player's rig as every character has it, facing the floor from its edge.
Json rig(rs::Vec3 pos) {
    return {{"template", "fp/player_rig"},
            {"name", "Player"},
            {"position", {pos.x, pos.y, pos.z}},
            {"rotation", {0, 180, 0}}};
}

TEST(CombatScene, ASoldierFiresAtItsGunsRateAndEachHitCostsALifeAndATenthOfTheHealth) {
    Scene s(7);
    s.load(Json::array({levelManager(),
                        enemytest::floorEntity(Json::array({enemytest::soldier("guard", {0, 0, 0})})),
                        rig({0, 0, 3.5f})}));
    game::GameManager& gm = *game::GameManager::instance;
    KvEnemyAI& ai = s.ai();
    game::KvWeapon& gun = *ai.weapon;
    auto& inv = *s.entity("Player").getComponent<game::KvTopDownCharInventory>();
    std::vector<double> shots;
    int lastBullets = gun.ActualBullets;
    for (int frame = 0; frame < 60 * 20 && gm.life > 1; ++frame) {
        s.te.frames(1);
        if (gun.ActualBullets < lastBullets) shots.push_back(s.e.time().time());
        lastBullets = gun.ActualBullets;
    }
    ASSERT_GE(shots.size(), 3u) << "the soldier saw the player and fired";
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_GE(shots[i] - shots[i - 1], gun.FireRate - 1e-3) << i;
    EXPECT_LT(gm.life, 10) << "some shots hit";
    // The rig's health is ten of the soldiers' rifle bullets: health and lives fall together.
    EXPECT_EQ(inv.Health, 10 * gun.BulletDamage);
    EXPECT_EQ(inv.ActualHealth, gun.BulletDamage * gm.life);
}

TEST(CombatScene, PlayerBulletsKillSoldiersForCoinsAndTheLastDeathWinsTheLevel) {
    Scene s;
    s.load(Json::array({levelManager(),
                        enemytest::floorEntity(
                            Json::array({enemytest::soldier("guard", {-2, 0, 0}, 0, Json::object(), "A"),
                                         enemytest::soldier("guard", {2, 0, 0}, 0, Json::object(), "B")}))}));
    rs::Entity* bullet = &s.e.scenes().templatePrototype("fp/bullet_handgun");
    s.te.seconds(2.6);  // the level manager counts from 2.5 s on
    const int before = s.e.settings().getInt(game::keys::Coins, 0);
    int killed = 0;
    for (const char* name : {"Floor/A", "Floor/B"}) {
        // The last death wins the level, and the result screen replaces the scene at the end of
        // that very frame: the soldier is read through a reference that knows it is gone.
        rs::Ref<KvEnemyAI> ai = &s.ai(name);
        auto dead = [&] { return !ai || ai->dead; };
        const rs::Vec3 chest = ai->transform().position() + rs::Vec3(0, 1.3f, 0);
        for (int shot = 0; shot < 6 && !dead(); ++shot) {
            // Fired from 6 units in front, as a gun launches it.
            const rs::Vec3 from = chest + rs::Vec3(0, 0.5f, 6);
            rs::Entity& b = s.e.instantiate(*bullet, from, rs::math::lookRotation(chest - from));
            b.getComponent<rs::Rigidbody>()->setVelocity(glm::normalize(chest - from) * 150.0f);
            for (int f = 0; f < 20 && !dead(); ++f) s.te.frames(1);
            if (dead()) {
                ++killed;
                // The same frame: the count the level manager reads no longer holds it.
                EXPECT_EQ(s.e.countActiveWithTag("Enemy"), 2 - killed);
                EXPECT_EQ(shot, 2) << "three pistol bullets";
            }
        }
        ASSERT_TRUE(dead()) << name;
        EXPECT_EQ(s.e.settings().getInt(game::keys::Coins, 0), before + 10 * killed);
        if (killed == 1) {
            s.te.frames(2);
            EXPECT_EQ(s.e.scenes().activeName(), "Test") << "one soldier still stands";
        }
    }
    s.te.frames(2);
    EXPECT_EQ(s.e.scenes().activeName(), "GameWin");
    EXPECT_EQ(s.e.settings().getInt(game::keys::Level, 0), 1);
}

TEST(CombatScene, TheLevelIsLostAtNoLivesAndAtTheInventorysDeath) {
    const struct {
        const char* name;
        int lives;
        int health;
    } rows[] = {{"the last life", 1, 100}, {"the inventory's death with lives to spare", 10, 10}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Scene s(7);
        s.load(Json::array({levelManager(),
                            enemytest::floorEntity(Json::array({enemytest::soldier("guard", {0, 0, 0})})),
                            rig({0, 0, 5})}));
        game::GameManager::instance->life = r.lives;
        s.entity("Player").getComponent<game::KvTopDownCharInventory>()->SetHealth(r.health);
        for (int frame = 0; frame < 60 * 20 && s.e.scenes().activeName() == "Test"; ++frame) s.te.frames(1);
        EXPECT_EQ(s.e.scenes().activeName(), "GameOver");
    }
}

}  // namespace
