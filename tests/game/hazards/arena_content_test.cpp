// The survival arena as shipped: its spawners walk routes, its waves repeat the last two, it has
// turrets of both kinds, fire traps and mines, a camera zone, and barrels close enough to chain.
#include <gtest/gtest.h>

#include "game/enemy/kv_destroyable_actor.h"
#include "game/enemy/kv_enemy_spawner.h"
#include "game/enemy/kv_environment_zone.h"
#include "game/enemy/kv_survival_waves_setup.h"
#include "game/enemy/kv_traps.h"
#include "game/enemy/kv_turret.h"
#include "game/enemy/kv_waypoints_route.h"
#include "game/topdown/kv_game_setup.h"
#include "hazard_fixture.h"
#include "platform/rendering/rendering.h"

namespace {

TEST(ArenaContentTest, TheSurvivalArenaHasEveryHazardItShows) {
    hazards::Scene s;
    std::string error;
    ASSERT_TRUE(s.e.scenes().loadNow("SurvivalArena", &error)) << error;
    auto& arena = s.get<game::KvGameSetup>("GameSetup");
    EXPECT_EQ(arena.mode, game::KvGameSetup::Survival);
    ASSERT_TRUE(arena.survivalSetup);
    EXPECT_GE(arena.survivalSetup->waves.size(), 5u);
    EXPECT_EQ(arena.survivalSetup->repeatLastWaves, 2);
    for (const auto& w : arena.survivalSetup->waves) {
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->Templates().empty());
        EXPECT_GT(w->enemiesCount, 0);
    }
    ASSERT_GE(arena.enemySpawners.size(), 2u);
    for (const auto& sp : arena.enemySpawners) {
        ASSERT_TRUE(sp && sp->EnemyPatrolRoute);
        EXPECT_GE(sp->EnemyPatrolRoute->waypoints.size(), 2u);
    }
    int enemiesOnly = 0, players = 0;
    for (auto* t : s.e.findObjectsOfType<game::KvTurret>()) {
        enemiesOnly += t->attackEnemies && !t->attackPlayers;
        players += t->attackPlayers;
    }
    EXPECT_GE(enemiesOnly, 1);
    EXPECT_GE(players, 1);
    int fire = 0, mines = 0;
    for (auto* t : s.e.findObjectsOfType<game::KvTraps>())
        (t->TrapType == game::KvTraps::Explosive ? mines : fire) += 1;
    EXPECT_GE(fire, 1);
    EXPECT_GE(mines, 1);
    EXPECT_FALSE(s.e.findObjectsOfType<game::KvEnvironmentZone>().empty());
    // Every barrel that blasts reaches another prop.
    std::vector<game::KvDestroyableActor*> props = s.e.findObjectsOfType<game::KvDestroyableActor>();
    int chained = 0;
    for (auto* a : props) {
        if (!a->RadialDamage) continue;
        for (auto* b : props)
            if (a != b &&
                glm::length(a->transform().position() - b->transform().position()) < a->DamageRadius) {
                ++chained;
                break;
            }
    }
    EXPECT_GE(chained, 4);
    // A turret shows its reach as a see-through disc as wide as it sees, tinted by what it
    // attacks, not a sheet over the whole arena.
    s.frames(1);
    for (auto* t : s.e.findObjectsOfType<game::KvTurret>()) {
        rs::Renderer* area = t->areaMesh.get();
        ASSERT_NE(area, nullptr);
        const rs::Material& m = area->drawnMaterial();
        EXPECT_EQ(m.shader, rs::ShaderKind::Transparent);
        EXPECT_LT(m.color().a, 1.0f);
        EXPECT_NE(m.color(), (rs::Color{1, 1, 1, 0.2f})) << "tinted by its kind";
        const rs::Vec3 size = area->transform().lossyScale();
        EXPECT_NEAR(size.x, 2 * t->awarnessDistance, 1e-3f);
        EXPECT_LT(size.y, 0.1f);
    }
}

}  // namespace
