// Frame cost of a helicopter level with the first-person kit busy: 100 bullets, 100 casings and
// 10 explosions alive at once in the largest tower, headless.
#include <benchmark/benchmark.h>

#include "bench_engine.h"
#include "game/fpweapons/bullet_script.h"
#include "game/fpweapons/casing_script.h"
#include "game/fpweapons/explosion_script.h"
#include "platform/core/engine.h"
#include "platform/core/module.h"
#include "platform/physics/physics.h"

namespace {

void BM_FrameWithBulletsCasingsAndExplosions(benchmark::State& state) {
    auto owned = bench::headlessEngine();
    rs::Engine& engine = *owned;
    std::string error;
    if (!engine.scenes().loadFromText("Bench", R"({"entities": [
            {"template": "levels/tower4"}]})",
                                      &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine.frame(1.0f / 60);
    rs::Entity& bullet = engine.scenes().templatePrototype("fp/bullet");
    rs::Entity& casing = engine.scenes().templatePrototype("fp/casing");
    rs::Entity& boom = engine.scenes().templatePrototype("fp/explosion");
    rs::Random& rnd = engine.random();
    // Bullets hang in the air outside the tower (no speed, no gravity) so none of them expires;
    // casings fall onto the floors and keep tumbling; explosions keep their smoke.
    for (int i = 0; i < 100; ++i) {
        rs::Entity& b =
            engine.instantiate(bullet, {rnd.range(-20.f, 20.f), rnd.range(0.f, 12.f), rnd.range(8.f, 20.f)},
                               rs::math::kIdentity);
        b.getComponent<game::BulletScript>()->destroyAfter = 1e9f;
    }
    for (int i = 0; i < 100; ++i) {
        rs::Entity& c = engine.instantiate(
            casing, {rnd.range(-5.f, 5.f), rnd.range(0.5f, 10.f), rnd.range(-5.f, 5.f)}, rs::math::kIdentity);
        c.getComponent<game::CasingScript>()->despawnTime = 1e9f;
    }
    for (int i = 0; i < 10; ++i) {
        rs::Entity& x = engine.instantiate(
            boom, {rnd.range(-5.f, 5.f), rnd.range(0.f, 10.f), rnd.range(-5.f, 5.f)}, rs::math::kIdentity);
        x.getComponent<game::ExplosionScript>()->despawnTime = 1e9f;
    }
    for (int i = 0; i < 30; ++i) engine.frame(1.0f / 60);  // settle
    for (auto _ : state) engine.frame(1.0f / 60);
    state.counters["entities"] = static_cast<double>(engine.entityCount());
    state.counters["bodies"] = static_cast<double>(rs::PhysicsWorld::of(engine)->stats().bodies);
}
BENCHMARK(BM_FrameWithBulletsCasingsAndExplosions)->Unit(benchmark::kMicrosecond);

}  // namespace
