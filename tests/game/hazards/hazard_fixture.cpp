/*
 * Turns JSON into a running test scene and registers the probe components under the type names
 * that JSON uses. A scene is loaded first, then entities are looked up by path, sent messages or
 * moved, and the recorder's log shows what reached them.
 */
#include "hazard_fixture.h"

#include <algorithm>
#include <cstdio>

#include "game/common/messages.h"

namespace hazards {

// %g gives "SetNewSpeed 0.5", where std::to_string would give "0.500000" and miss the entries
// tests compare with.
void Recorder::SetNewSpeed(float f) {
    char text[32];
    std::snprintf(text, sizeof text, "SetNewSpeed %g", static_cast<double>(f));
    log.emplace_back(text);
}

int Recorder::count(const std::string& entry) const {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

// sendMessage reaches the recorder through these bindings; a message not bound here leaves no log
// entry.
RS_COMPONENT(Recorder, "HazardTestRecorder") {
    t.message(game::msg::ApplyDamage, &Recorder::ApplyDamage);
    t.message(game::msg::SetNewSpeed, &Recorder::SetNewSpeed);
    t.message(game::msg::PlayerTeam, &Recorder::PlayerTeam);
    t.message(game::msg::ActorDestroyed, &Recorder::ActorDestroyed);
    t.message(game::msg::SpawnerCompleted, &Recorder::SpawnerCompleted);
}
RS_COMPONENT(CameraProbe, "HazardTestCamera") {
    t.field("height", &CameraProbe::height);
}
RS_COMPONENT(ControllerProbe, "HazardTestController") {
    t.field("camera", &ControllerProbe::camera);
}

Json player(const std::string& name, rs::Vec3 pos, bool inventory, int health, Json extra) {
    Json components = Json::array(
        {{{"type", "CapsuleCollider"}, {"center", {0, 0.9, 0}}, {"radius", 0.35}, {"height", 1.8}},
         {{"type", "Rigidbody"}, {"isKinematic", true}},
         {{"type", "HazardTestRecorder"}}});
    if (inventory)
        components.push_back(
            {{"type", "KvTopDownCharInventory"}, {"Health", health}, {"ActualHealth", health}});
    for (auto& c : extra) components.push_back(c);
    return {{"name", name},
            {"tag", "Player"},
            {"layer", "PlayerCharacter"},
            {"position", vec(pos)},
            {"components", components}};
}

// The options are built in a lambda because the engine takes its seed at construction, and `e` is
// bound to that engine right after.
Scene::Scene(uint64_t seed)
    : te([seed] {
          rstest::TestEngineOptions o;
          o.seed = seed;
          return o;
      }()) {}

void Scene::load(Json entities) {
    te.loadScene(Json{{"entities", std::move(entities)}}.dump());
    te.frames(1);
}

// The throw ends the test at a wrong path, since EXPECT_NE alone would go on to dereference null.
rs::Entity& Scene::entity(const std::string& path) {
    rs::Entity* found = e.find(path);
    EXPECT_NE(found, nullptr) << path;
    if (!found) throw std::runtime_error("no entity " + path);
    return *found;
}

void Scene::move(const std::string& path, rs::Vec3 to) {
    entity(path).transform().setPosition(to);
    te.frames(1);
}

}  // namespace hazards
