// Frame cost of soldiers patrolling and perceiving on one floor of a tower, headless: each walks
// a route of three points with root motion on its agent, perceives the player (closest target,
// view cone, sight rays at ten a second) and runs its animator with IK. The player stands beside
// the floor where the helicopter circles, in sight of part of the floor. The whole frame is
// timed (AI step, agents, physics, rays, animators); "us_per_soldier" is the whole frame divided
// by the soldiers (the empty floor's frame, Arg 0, is the part that is not theirs).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "bench_engine.h"
#include "game/enemy/kv_enemy_ai.h"
#include "platform/navigation/navigation.h"

namespace {

// The bench scene is written with the JSON library; the engine reads it as text.
using Json = nlohmann::json;

Json box(const std::string& name, float x, float y, float z, float sx, float sy, float sz, float yaw = 0) {
    return {{"name", name},
            {"layer", "Level"},
            {"position", {x, y, z}},
            {"rotation", {0, yaw, 0}},
            {"components", Json::array({{{"type", "BoxCollider"}, {"size", {sx, sy, sz}}}})}};
}

// A tower floor as the level generator lays it out: slab, parapets with a doorway, pillars, the
// stair core and three covers.
Json towerFloor() {
    Json kids = Json::array({box("Slab", 0, -0.15f, 0, 12, 0.3f, 12), box("Core", 0, 1.1f, 0, 2, 2.2f, 2),
                             box("Cover0", 3, 0.5f, 1, 1.4f, 1, 0.6f, 30),
                             box("Cover1", -2.5f, 0.5f, 2.5f, 1.4f, 1, 0.6f, 80),
                             box("Cover2", 0.5f, 0.5f, -3.5f, 1.4f, 1, 0.6f, 150)});
    for (int side = 0; side < 4; ++side) {
        const float sign = side < 2 ? 1.0f : -1.0f;
        const bool alongX = side % 2 == 0;
        for (int w = 0; w <= 3; ++w) {
            const float c = -6 + 4.0f * static_cast<float>(w);
            kids.push_back(alongX ? box("Pillar", c, 1.1f, sign * 6, 0.5f, 2.2f, 0.5f)
                                  : box("Pillar", sign * 6, 1.1f, c, 0.5f, 2.2f, 0.5f));
        }
        for (int w = 0; w < 3; ++w) {
            if (w == side % 3) continue;  // the doorway
            const float c = -6 + 4.0f * (static_cast<float>(w) + 0.5f);
            kids.push_back(alongX ? box("Parapet", c, 0.45f, sign * 6, 3.5f, 0.9f, 0.25f)
                                  : box("Parapet", sign * 6, 0.45f, c, 0.25f, 0.9f, 3.5f));
        }
    }
    return {{"name", "Floor"},
            {"components", Json::array({{{"type", "NavMeshSurface"}, {"cellHeight", 0.1}}})},
            {"children", kids}};
}

void SoldiersOnAFloor(benchmark::State& state) {
    const int soldiers = static_cast<int>(state.range(0));
    auto engine = bench::headlessEngine();
    rs::Engine& e = *engine;
    Json floor = towerFloor();
    Json routes = Json::array();
    Json group = {{"name", "Enemies"}, {"active", false}, {"children", Json::array()}};
    for (int i = 0; i < soldiers; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(std::max(1, soldiers));
        Json points = Json::array(), refs = Json::array();
        for (int p = 0; p < 3; ++p) {
            const float b = a + 1.1f * static_cast<float>(p);
            const float r = 3.0f + 1.5f * static_cast<float>((i + p) % 2);
            const std::string name = "P" + std::to_string(p);
            points.push_back({{"name", name}, {"position", {r * std::cos(b), 0, r * std::sin(b)}}});
            refs.push_back("Floor/R" + std::to_string(i) + "/" + name);
        }
        floor["children"].push_back(
            {{"name", "R" + std::to_string(i)},
             {"components",
              Json::array({{{"type", "KvWaypointsRoute"}, {"waypoints", refs}, {"timeToWait", 2}}})},
             {"children", points}});
        group["children"].push_back(
            {{"template", "enemy/rifleman"},
             {"name", "S" + std::to_string(i)},
             {"position", points[0]["position"]},
             {"rotation", {0, a * 57.29578f + 90, 0}},
             {"overrides",
              {{".#KvEnemyAI", {{"waypointRoute", "Floor/R" + std::to_string(i) + "#KvWaypointsRoute"}}}}}});
    }
    floor["children"].push_back(group);
    Json player = {
        {"name", "Player"},
        {"tag", "Player"},
        {"layer", "PlayerCharacter"},
        {"position", {0, 0.2, 11}},
        {"components", Json::array({{{"type", "CapsuleCollider"}, {"center", {0, 0.9, 0}}, {"height", 1.8}},
                                    {{"type", "Rigidbody"}, {"isKinematic", true}}})}};
    std::string error;
    if (!e.scenes().loadFromText("Bench", Json{{"entities", Json::array({floor, player})}}.dump(), &error))
        return state.SkipWithError(error.c_str());
    rs::Entity* built = e.find("Floor");
    if (!built || !built->getComponent<rs::NavMeshSurface>()->bake()) return state.SkipWithError("no floor");
    // Woken after the bake, as a level's floor wakes its soldiers.
    built->transform().find("Enemies")->entity().setActive(true);
    for (int i = 0; i < 600; ++i) e.frame(1.0f / 60);  // ten seconds: routes under way, waits drawn
    int aiming = 0;
    for (auto* ai : e.findObjectsOfType<game::KvEnemyAI>())
        aiming += ai->actualState != game::KvEnemyAI::Patrol;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        e.frame(1.0f / 60);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["soldiers"] = soldiers;
    state.counters["not_patrolling"] = aiming;
    const double frameUs = seconds * 1e6 / static_cast<double>(state.iterations());
    state.counters["frame_us"] = frameUs;
    if (soldiers > 0) state.counters["us_per_soldier"] = frameUs / soldiers;
}
BENCHMARK(SoldiersOnAFloor)->Arg(0)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
