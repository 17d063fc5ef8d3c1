// Frame cost of the first-person gun family, headless: the automatic rifle template held on the
// fire button at its rate (10 shots a second) with sway and casings, beside the six other guns
// idling and swaying. Reported per frame of 1/60 s; the spawned bullets and casings are the
// projectile templates of the game, so their cost is in the figure too.
#include <benchmark/benchmark.h>

#include "game/controls/shoot_button.h"
#include "game/fpweapons/gun_script_base.h"
#include "platform/core/engine.h"
#include "platform/core/module.h"

namespace {

void GunFamilyFrame(benchmark::State& state) {
    rs::EngineConfig config;
    config.echoLog = false;
    rs::Engine engine(config);
    std::string error;
    if (!engine.scenes().loadProject(&error)) return state.SkipWithError(error.c_str());
    rs::installModules(engine, {});
    std::string scene = R"({"entities": [
        {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        {"name": "Floor", "position": [0, -2, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
        {"name": "HUD", "children": [{"name": "Fire", "components": [{"type": "ShootButton"}]}]})";
    const char* guns[][2] = {
        {"automatic", "AutomaticGunScriptTAMO"},      {"handgun", "HandgunScriptTAMO"},
        {"shotgun", "PumpShotgunScriptTAMO"},         {"sniper", "SniperScriptTAMO"},
        {"boltsniper", "BoltActionSniperScriptTAMO"}, {"launcher", "GrenadeLauncherScriptTAMO"},
        {"rocket", "RocketLauncherScriptTAMO"}};
    for (auto& g : guns)
        scene += std::string(R"(, {"template": "guns/)") + g[0] + R"(", "name": ")" + g[0] +
                 R"(", "overrides": {"#)" + g[1] +
                 R"(": {"shootbtn": "HUD/Fire#ShootButton", "gunCamera": "Cam#Camera", "ammo": 1000000}}})";
    if (!engine.scenes().loadFromText("Bench", scene + "]}", &error))
        return state.SkipWithError(error.c_str());
    engine.frame(1.0f / 60);
    engine.find("HUD/Fire")->getComponent<game::ShootButton>()->Pressed = true;
    for (int i = 0; i < 180; ++i) engine.frame(1.0f / 60);  // bullets and casings reach their steady count
    int frame = 0;
    for (auto _ : state) {
        engine.input().moveMouseBy({(frame++ % 20) < 10 ? 6.0f : -6.0f, 2.0f});
        engine.frame(1.0f / 60);
    }
    state.counters["entities"] = static_cast<double>(engine.entityCount());
}
BENCHMARK(GunFamilyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
