#pragma once
// Scenes for the hazard tests, written as JSON so each test states only what differs: players
// (a capsule on a kinematic body, tag "Player", optionally with the character inventory), a
// recorder that logs the hazard messages an entity receives, and a camera stand-in that counts
// its shakes and keeps a target height.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/enemy/kv_camera_height.h"
#include "game/kitweapons/kv_camera_shaker.h"
#include "game/topdown/kv_char_controller_link.h"
#include "platform/core/engine.h"
#include "platform/core/entity.h"
#include "support/test_engine.h"

namespace hazards {

using Json = nlohmann::json;

// Logs "ApplyDamage 10", "SetNewSpeed 0.5", "PlayerTeam 3", "ActorDestroyed", ... in order.
class Recorder : public rs::Component {
public:
    std::vector<std::string> log;
    void ApplyDamage(int d) { log.push_back("ApplyDamage " + std::to_string(d)); }
    void SetNewSpeed(float f);
    void PlayerTeam(int t) { log.push_back("PlayerTeam " + std::to_string(t)); }
    void ActorDestroyed() { log.push_back("ActorDestroyed"); }
    void SpawnerCompleted() { log.push_back("SpawnerCompleted"); }
    int count(const std::string& entry) const;
};

// A camera that counts its shakes and holds a target height.
class CameraProbe : public rs::Component, public game::KvCameraShaker, public game::KvCameraHeight {
public:
    int explosionShakes = 0;
    float height = 10;
    void Shake(float, float) override {}
    void ExplosionShake(float, float) override { ++explosionShakes; }
    float TargetHeight() const override { return height; }
    void SetTargetHeight(float h) override { height = h; }
};

// A stand-in for the top-down controller: it names the character's camera.
class ControllerProbe : public rs::Component, public game::KvCharControllerLink {
public:
    rs::Ref<rs::Entity> camera;
    int PlayerNumber() const override { return 1; }
    bool SinglePlayerMode() const override { return false; }
    void LoadPlayerInfo() override {}
    void CreatePlayerInfo() override {}
    void SetDead() override {}
    void SetMoveSpeedSpecialModifier(float) override {}
    rs::Renderer* SelectionRing() const override { return nullptr; }
    rs::Entity* PlayerCamera() const override { return camera.get(); }
    bool PlayerColor(int, rs::Color&) const override { return false; }
};

inline Json vec(rs::Vec3 v) {
    return Json::array({v.x, v.y, v.z});
}

// A player body: tag "Player", a capsule on a kinematic body, a recorder, and (unless
// `inventory` is false) the character inventory with `health`.
Json player(const std::string& name, rs::Vec3 pos, bool inventory = true, int health = 100,
            Json extra = Json::array());

struct Scene {
    rstest::TestEngine te;
    rs::Engine& e = te.engine();

    explicit Scene(uint64_t seed = 1);
    // Loads the entities and runs one frame (every first frame and a physics step).
    void load(Json entities);
    rs::Entity& entity(const std::string& path);
    template <class T>
    T& get(const std::string& path) {
        T* c = entity(path).getComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    Recorder& recorder(const std::string& path) { return get<Recorder>(path); }
    // Moves an entity and runs a frame, so a trigger hears it at the next physics step.
    void move(const std::string& path, rs::Vec3 to);
    void frames(int n) { te.frames(n); }
    void seconds(double s) { te.seconds(s); }
};

}  // namespace hazards
