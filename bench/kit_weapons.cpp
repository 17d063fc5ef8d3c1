// Frame cost of soldiers' kit weapons in the tallest tower, headless: ten soldiers firing at their
// weapons' rate with 200 pooled bullets in flight, and the heap allocations each shot makes once
// the pools are built (counted by replacing the global allocation functions in this program).
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench_engine.h"
#include "game/kitweapons/kv_bullet.h"
#include "game/kitweapons/kv_weapon.h"
#include "platform/core/engine.h"
#include "platform/core/entity.h"
#include "platform/physics/physics.h"

namespace {
// Every heap allocation of the program passes through here.
size_t g_allocations = 0;
}  // namespace

// The replacement pairs malloc with free on purpose; GCC cannot see that through the inlining.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kSoldiers = 10;
constexpr float kFrame = 1.0f / 60;

struct Squad {
    std::unique_ptr<rs::Engine> engine;
    std::vector<game::KvWeapon*> weapons;
    std::vector<float> cooldown;
};

// Ten soldiers with rifles round the tallest tower. intoTheTower: they fire at the tower's core
// (every bullet ends on a wall, with its effect and decal); otherwise out and up into the open sky,
// so bullets fly their whole life.
bool buildSquad(Squad& s, bool intoTheTower, benchmark::State& state) {
    s.engine = bench::headlessEngine();
    rs::Engine& e = *s.engine;
    using Json = nlohmann::json;
    Json entities = Json::array({{{"template", "levels/tower10"}},
                                 {{"name", "Sky"}, {"position", {0, 80, 0}}},
                                 {{"name", "Core"}, {"position", {0, 8, 0}}}});
    for (int i = 0; i < kSoldiers; ++i) {
        const std::string name = "Soldier" + std::to_string(i);
        const float a = static_cast<float>(i) * 36.0f * rs::math::kDegToRad;
        const float r = intoTheTower ? 9.0f : 4.0f;
        Json gun = {{"template", "kit/weapons/enemy_rifle"},
                    {"name", "Gun"},
                    {"overrides",
                     {{".#KvWeapon",
                       {{"AIWeapon", true},
                        {"team", 1},
                        {"Player", name},
                        {"AIEnemyTarget", intoTheTower ? "Core" : "Sky"},
                        // Twenty bullets in flight per soldier: a shot every 0.15 s living 3 s.
                        {"Bullets", 20},
                        {"FireRate", 0.15},
                        {"ReloadTime", 0.01},
                        {"bulletTimeToLive", 3}}}}}};
        Json hand = {{"name", "Hand"}, {"position", {0, 1.3, 0.3}}, {"children", Json::array({gun})}};
        entities.push_back({{"name", name},
                            {"position", {std::sin(a) * r, intoTheTower ? 6.0f : 22.0f, std::cos(a) * r}},
                            {"components", Json::array({{{"type", "AudioSource"}, {"playOnAwake", false}}})},
                            {"children", Json::array({hand})}});
    }
    std::string error;
    if (!e.scenes().loadFromText("Bench", Json{{"entities", entities}}.dump(), &error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    // The tower's own soldiers have their benchmark (bench_enemy_ai); only its floors, walls and
    // cover stay, so the figures are the squad's.
    std::vector<rs::Entity*> groups;
    e.forEachEntity([&](rs::Entity& x) {
        if (x.name() == "Enemies") groups.push_back(&x);
    });
    for (rs::Entity* g : groups) e.destroyImmediate(*g);
    e.frame(kFrame);  // first frame: the pools are built
    for (int i = 0; i < kSoldiers; ++i) {
        rs::Entity* gun = e.find("Soldier" + std::to_string(i) + "/Hand/Gun");
        s.weapons.push_back(gun->getComponent<game::KvWeapon>());
        // Staggered, as soldiers wake at different moments.
        s.cooldown.push_back(0.015f * static_cast<float>(i));
    }
    return true;
}

// One frame of the fight: each soldier fires when its weapon's rate allows, then the engine runs.
// Returns the shots fired; `shotAllocations` collects the allocations made inside Shoot.
int fightFrame(Squad& s, size_t& shotAllocations) {
    int shots = 0;
    for (size_t i = 0; i < s.weapons.size(); ++i) {
        game::KvWeapon& w = *s.weapons[i];
        s.cooldown[i] -= kFrame;
        if (s.cooldown[i] > 0 || w.Reloading || w.ActualBullets <= 0) continue;
        const size_t before = g_allocations;
        w.Shoot();
        shotAllocations += g_allocations - before;
        s.cooldown[i] += w.FireRate;
        ++shots;
    }
    s.engine->frame(kFrame);
    return shots;
}

int bulletsInFlight(Squad& s) {
    int n = 0;
    for (game::KvWeapon* w : s.weapons)
        for (const auto& b : w->GameBullets) n += b && b->activeSelf() ? 1 : 0;
    return n;
}

void BM_TenSoldiersFiringWith200BulletsInFlight(benchmark::State& state) {
    Squad s;
    if (!buildSquad(s, false, state)) return;
    size_t warmShotAllocations = 0;
    for (int i = 0; i < 240; ++i) fightFrame(s, warmShotAllocations);  // fill the sky with bullets
    size_t shotAllocations = 0, frameAllocations = 0;
    int shots = 0, frames = 0, inFlight = 0;
    for (auto _ : state) {
        const size_t before = g_allocations;
        shots += fightFrame(s, shotAllocations);
        frameAllocations += g_allocations - before;
        ++frames;
        if (frames % 64 == 0) inFlight = bulletsInFlight(s);
    }
    state.counters["bullets_in_flight"] = static_cast<double>(inFlight ? inFlight : bulletsInFlight(s));
    state.counters["shots_per_frame"] = static_cast<double>(shots) / frames;
    state.counters["allocs_per_shot"] = shots ? static_cast<double>(shotAllocations) / shots : 0;
    state.counters["allocs_per_frame"] = static_cast<double>(frameAllocations) / frames;
    state.counters["entities"] = static_cast<double>(s.engine->entityCount());
}
BENCHMARK(BM_TenSoldiersFiringWith200BulletsInFlight)->Unit(benchmark::kMicrosecond);

// The tower with the squad standing still: the frame cost the weapons add is measured against it.
void BM_TenSoldiersHoldingFire(benchmark::State& state) {
    Squad s;
    if (!buildSquad(s, false, state)) return;
    for (int i = 0; i < 240; ++i) s.engine->frame(kFrame);
    size_t frameAllocations = 0;
    int frames = 0;
    for (auto _ : state) {
        const size_t before = g_allocations;
        s.engine->frame(kFrame);
        frameAllocations += g_allocations - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(frameAllocations) / frames;
    state.counters["entities"] = static_cast<double>(s.engine->entityCount());
}
BENCHMARK(BM_TenSoldiersHoldingFire)->Unit(benchmark::kMicrosecond);

// The same squad firing into the tower: every bullet hits, so each frame also pays for the hits'
// impact effects and decals (copies of their templates, as the bullet's design asks).
void BM_TenSoldiersFiringIntoTheTower(benchmark::State& state) {
    Squad s;
    if (!buildSquad(s, true, state)) return;
    size_t warm = 0;
    for (int i = 0; i < 240; ++i) fightFrame(s, warm);
    size_t shotAllocations = 0, frameAllocations = 0;
    int shots = 0, frames = 0;
    for (auto _ : state) {
        const size_t before = g_allocations;
        shots += fightFrame(s, shotAllocations);
        frameAllocations += g_allocations - before;
        ++frames;
    }
    state.counters["shots_per_frame"] = static_cast<double>(shots) / frames;
    state.counters["allocs_per_shot"] = shots ? static_cast<double>(shotAllocations) / shots : 0;
    state.counters["allocs_per_frame"] = static_cast<double>(frameAllocations) / frames;
    state.counters["entities"] = static_cast<double>(s.engine->entityCount());
}
BENCHMARK(BM_TenSoldiersFiringIntoTheTower)->Unit(benchmark::kMicrosecond);

}  // namespace
