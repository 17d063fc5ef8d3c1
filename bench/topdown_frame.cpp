// One frame of the top-down arena in the middle of a fight, headless and with no camera drawing:
// the player's soldier aiming with the mouse and holding fire (controller, input driver,
// inventory, kit rifle, camera rig), 30 soldiers seeing, aiming at and shooting him, and 100 more
// bullets crossing the arena above the walls (AI, kit weapons and bullets, physics, navigation,
// animation, the HUD's layout). Everyone has health enough to fight on for the whole run, so every
// frame measured is a frame of the same fight. Target: 300 us a frame on one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench_engine.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/kitweapons/kv_bullet.h"
#include "game/topdown/kv_top_down_char_controller.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "platform/core/entity.h"
#include "platform/input/input.h"
#include "platform/rendering/rendering.h"
#include "platform/scene/scene.h"

namespace {

constexpr int kSoldiers = 30;
constexpr int kBullets = 100;
constexpr float kFrame = 1.0f / 60;
// The crossing bullets fly at this height, over the walls, and wrap round inside this half-side.
constexpr float kBulletHeight = 5;
constexpr float kHalf = 19;

void TopDownFrameWith30SoldiersAnd100Bullets(benchmark::State& state) {
    auto engine = bench::headlessEngine();
    rs::Engine& e = *engine;
    std::string error;
    if (!e.scenes().loadNow("TD_Arena", &error)) return state.SkipWithError(error.c_str());
    e.frame(kFrame);
    rs::Entity* hero = e.find("GameSetup/TDSoldier (Clone)/Character");
    rs::Entity* enemies = e.find("Enemies");
    if (!hero || !enemies) return state.SkipWithError("no player or soldiers");
    auto* inv = hero->getComponent<game::KvTopDownCharInventory>();
    inv->Health = inv->ActualHealth = 1 << 30;
    // Soldiers fill the north half in rows, facing the player at the south end.
    for (int i = static_cast<int>(enemies->transform().childCount()); i < kSoldiers; ++i) {
        rs::Entity* s = e.scenes().instantiateTemplate(i % 2 ? "enemy/guard" : "enemy/rifleman", enemies);
        if (!s) return state.SkipWithError("no soldier template");
        const float x = -15.0f + 3.3f * static_cast<float>(i % 10);
        const float z = 6.0f + 4.0f * static_cast<float>(i / 10);
        s->transform().setPositionAndRotation({x, 0, z}, rs::math::angleAxis(180, rs::math::kUp));
    }
    for (auto* ai : e.findObjectsOfType<game::KvEnemyAI>()) ai->Health = 1 << 30;
    // The crossing bullets: plain copies of the rifle's bullet with a life longer than the run.
    std::vector<rs::Entity*> crossing;
    const rs::Entity* proto = &e.scenes().templatePrototype("kit/bullet_rifle");
    for (int i = 0; i < kBullets; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kBullets;
        rs::Entity& b =
            e.instantiate(*proto, {kHalf * 0.8f * std::cos(a), kBulletHeight, kHalf * 0.8f * std::sin(a)},
                          rs::math::angleAxis(static_cast<float>(i) * 37.0f, rs::math::kUp));
        auto* kv = b.getComponent<game::KvBullet>();
        kv->usePooling = false;
        kv->timeToLive = 1e9f;
        crossing.push_back(&b);
    }
    // No picture is drawn: every camera is off once the player has aimed through his.
    rs::Entity* aimAt = enemies->transform().child(0) ? &enemies->transform().child(0)->entity() : nullptr;
    rs::Camera* cam = rs::Camera::main(e);
    if (!aimAt || !cam) return state.SkipWithError("no soldier to aim at or no camera");
    hero->transform().setPosition({0, 0, -8});
    for (int i = 0; i < 30; ++i) e.frame(kFrame);
    const rs::Vec3 screen = cam->worldToScreenPoint(aimAt->transform().position() + rs::Vec3(0, 1.2f, 0));
    e.input().moveMouseTo({screen.x, screen.y});
    e.input().pressKey(rs::Key::Mouse1);
    e.input().pressKey(rs::Key::Mouse0);
    auto step = [&] {
        for (rs::Entity* b : crossing) {
            rs::Vec3 p = b->transform().position();
            if (std::fabs(p.x) > kHalf || std::fabs(p.z) > kHalf) {
                p.x = std::fmod(p.x + 3 * kHalf, 2 * kHalf) - kHalf;
                p.z = std::fmod(p.z + 3 * kHalf, 2 * kHalf) - kHalf;
                b->transform().setPosition({p.x, kBulletHeight, p.z});
            }
        }
        e.frame(kFrame);
    };
    for (int i = 0; i < 300; ++i) step();  // five seconds into the fight
    for (auto* c : e.findObjectsOfType<rs::Camera>()) c->setEnabled(false);
    int fighting = 0, soldiers = 0;
    for (auto* ai : e.findObjectsOfType<game::KvEnemyAI>()) {
        ++soldiers;
        fighting +=
            ai->actualState == game::KvEnemyAI::AimingPlayer || ai->actualState == game::KvEnemyAI::Attacking;
    }
    const int healthBefore = inv->ActualHealth;
    double seconds = 0;
    int bulletsSeen = 0, samples = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        step();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The count walks the whole scene: now and then is enough.
        if (n++ % 100 == 0) {
            bulletsSeen += static_cast<int>(e.findObjectsOfType<game::KvBullet>().size());
            ++samples;
        }
    }
    state.counters["soldiers"] = soldiers;
    state.counters["aiming_or_attacking"] = fighting;
    state.counters["bullets_in_flight"] = samples ? static_cast<double>(bulletsSeen) / samples : 0.0;
    state.counters["damage_to_player"] = healthBefore - inv->ActualHealth;
    state.counters["frame_us"] = seconds * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(TopDownFrameWith30SoldiersAnd100Bullets)->Unit(benchmark::kMicrosecond)->Iterations(1200);

}  // namespace
