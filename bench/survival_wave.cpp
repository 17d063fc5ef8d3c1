// One frame of a survival wave in the survival arena, headless and with no camera drawing: 60
// soldiers from the arena's two spawners hunting and shooting the two players, the arena's four
// turrets tracking and firing, its eight traps (fire and mines) and its barrels and crates (AI,
// kit weapons and bullets, physics, navigation, animation). Soldiers, players and turrets are
// given health enough to fight on for the whole run, so every frame measured is a frame of the
// same fight. Target: 600 us a frame on one core.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_engine.h"
#include "game/enemy/kv_destroyable_actor.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/enemy/kv_enemy_spawner.h"
#include "game/enemy/kv_survival_arena.h"
#include "game/enemy/kv_traps.h"
#include "game/enemy/kv_turret.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "platform/core/entity.h"
#include "platform/rendering/rendering.h"

namespace {

void SurvivalWaveOf60SoldiersWith4TurretsAnd8Traps(benchmark::State& state) {
    constexpr int kSoldiers = 60;
    auto engine = bench::headlessEngine();
    rs::Engine& e = *engine;
    std::string error;
    if (!e.scenes().loadNow("SurvivalArena", &error)) return state.SkipWithError(error.c_str());
    e.frame(1.0f / 60);  // the arena bakes its floor and takes its spawners
    auto* arena = e.findObjectOfType<game::KvSurvivalArena>();
    if (!arena) return state.SkipWithError("no arena");
    // The wave is made at once, half on each spawner; the waves' own timing stays out of it.
    arena->setEnabled(false);
    std::vector<game::KvEnemySpawner*> spawners = e.findObjectsOfType<game::KvEnemySpawner>();
    if (spawners.size() < 2) return state.SkipWithError("no spawners");
    rs::Entity& rifleman = e.scenes().templatePrototype("enemy/rifleman");
    for (int i = 0; i < kSoldiers; ++i)
        spawners[static_cast<size_t>(i) % spawners.size()]->SurvivalSpawnEnemy(&rifleman);
    e.frame(1.0f / 60);
    for (auto* ai : e.findObjectsOfType<game::KvEnemyAI>()) ai->Health = 1 << 30;
    for (auto* inv : e.findObjectsOfType<game::KvTopDownCharInventory>())
        inv->Health = inv->ActualHealth = 1 << 30;
    for (auto* t : e.findObjectsOfType<game::KvTurret>())
        if (auto* body = t->getComponent<game::KvDestroyableActor>()) body->ActualHealth = 1 << 30;
    for (auto* cam : e.findObjectsOfType<rs::Camera>()) cam->setEnabled(false);
    for (int i = 0; i < 300; ++i) e.frame(1.0f / 60);  // five seconds into the fight

    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        e.frame(1.0f / 60);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    int soldiers = 0, fighting = 0, turretsChasing = 0, trapsBurning = 0;
    for (auto* ai : e.findObjectsOfType<game::KvEnemyAI>()) {
        ++soldiers;
        fighting +=
            ai->actualState == game::KvEnemyAI::AimingPlayer || ai->actualState == game::KvEnemyAI::Attacking;
    }
    for (auto* t : e.findObjectsOfType<game::KvTurret>())
        turretsChasing += t->actualState == game::KvTurret::ChasingTarget;
    for (auto* t : e.findObjectsOfType<game::KvTraps>(true)) trapsBurning += t->damageOn;
    state.counters["soldiers"] = soldiers;
    state.counters["aiming_or_attacking"] = fighting;
    state.counters["turrets_chasing"] = turretsChasing;
    state.counters["traps_ticking"] = trapsBurning;
    state.counters["frame_us"] = seconds * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(SurvivalWaveOf60SoldiersWith4TurretsAnd8Traps)->Unit(benchmark::kMicrosecond)->Iterations(1200);

}  // namespace
