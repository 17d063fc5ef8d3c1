// One frame of the "Game" scene in the middle of a fight, headless and with no camera drawing: the
// level manager, the helicopter and the player's rig with its inventory and automatic gun firing
// at the nearest soldier, and 30 soldiers on the top floor seeing, aiming at and shooting the cabin
// (AI, kit weapons and bullets, first-person bullets, physics, navigation, animation, the HUD's
// layout). Soldiers and player are given health enough to fight on for the whole run, so every
// frame measured is a frame of the same fight. Target: 300 us a frame on one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "bench_engine.h"
#include "game/common/settings_keys.h"
#include "game/controls/shoot_button.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/level/game_manager.h"
#include "game/level/helicopter.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "platform/core/entity.h"
#include "platform/rendering/rendering.h"

namespace {

void GameFrameWith30SoldiersFighting(benchmark::State& state) {
    constexpr int kSoldiers = 30;
    auto engine = bench::headlessEngine();
    rs::Engine& e = *engine;
    e.settings().setInt(game::keys::Level, 1);   // the first tower of soldiers
    e.settings().setInt(game::keys::Player, 1);  // the striker: an automatic gun, fired by holding
    std::string error;
    if (!e.scenes().loadNow("Game", &error)) return state.SkipWithError(error.c_str());
    for (int i = 0; i < 150; ++i) e.frame(1.0f / 60);  // the floors bake and wake
    game::GameManager* gm = game::GameManager::instance.get();
    rs::Entity* hero = e.findWithTag("Player");
    if (!gm || !hero) return state.SkipWithError("no level");
    // The cabin holds still over the top floor, and nobody runs out of health.
    e.find("Helicopter")->getComponent<game::Helicopter>()->speed = 0;
    gm->life = 1 << 30;
    auto* inv = hero->getComponent<game::KvTopDownCharInventory>();
    inv->Health = inv->ActualHealth = 1 << 30;
    // The top floor: the highest one carrying soldiers.
    rs::Entity* top = nullptr;
    for (auto* ai : e.findObjectsOfType<game::KvEnemyAI>()) {
        ai->Health = 1 << 30;
        rs::Transform* group = ai->transform().parent();
        if (group && (!top || group->position().y > top->transform().position().y)) top = &group->entity();
    }
    if (!top) return state.SkipWithError("no soldiers");
    // Guards along the edges of the top floor, facing out toward the cabin.
    const rs::Vec3 cabin = hero->transform().position();
    const int already = static_cast<int>(top->transform().childCount());
    for (int i = already; i < kSoldiers; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kSoldiers;
        rs::Entity* s = e.scenes().instantiateTemplate("enemy/guard", top);
        if (!s) return state.SkipWithError("no guard template");
        const rs::Vec3 at = top->transform().position() + rs::Vec3(4.6f * std::cos(a), 0, 4.6f * std::sin(a));
        rs::Vec3 look = cabin - at;
        look.y = 0;
        s->transform().setPositionAndRotation(at, rs::math::lookRotation(look));
        s->getComponent<game::KvEnemyAI>()->Health = 1 << 30;
    }
    // No picture is drawn: every camera is off.
    for (auto* cam : e.findObjectsOfType<rs::Camera>()) cam->setEnabled(false);
    // The player holds FIRE with the sights on the soldier nearest the cabin.
    auto* fire = e.findObjectOfType<game::ShootButton>();
    rs::Entity* arms = e.find(hero->path() + "/Arms");
    if (!fire || !arms) return state.SkipWithError("no fire button or arms");
    rs::Vec3 aim = top->transform().position();
    float best = 1e9f;
    for (auto* ai : e.findObjectsOfType<game::KvEnemyAI>())
        if (ai->transform().parent() == &top->transform())
            if (float d = glm::length(ai->transform().position() - cabin); d < best) {
                best = d;
                aim = ai->transform().position() + rs::Vec3(0, 1.2f, 0);
            }
    auto step = [&] {
        fire->Pressed = true;
        arms->transform().setRotation(rs::math::lookRotation(aim - arms->transform().position()));
        e.frame(1.0f / 60);
    };
    for (int i = 0; i < 300; ++i) step();  // five seconds into the fight
    int fighting = 0, soldiers = 0;
    for (auto* ai : e.findObjectsOfType<game::KvEnemyAI>()) {
        if (ai->transform().parent() != &top->transform()) continue;
        ++soldiers;
        fighting +=
            ai->actualState == game::KvEnemyAI::AimingPlayer || ai->actualState == game::KvEnemyAI::Attacking;
    }
    const int livesBefore = gm->life;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        step();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["soldiers"] = soldiers;
    state.counters["aiming_or_attacking"] = fighting;
    state.counters["hits_on_player"] = livesBefore - gm->life;
    state.counters["frame_us"] = seconds * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(GameFrameWith30SoldiersFighting)->Unit(benchmark::kMicrosecond)->Iterations(1200);

}  // namespace
