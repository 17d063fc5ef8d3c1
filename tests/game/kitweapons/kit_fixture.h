#pragma once
// A kit weapon on a small rig: an owner with an audio source, a hand bone without one, the
// weapon with its muzzle and muzzle light, and throw-away bullet, effect, decal and beam
// templates. A recorder component logs every combat message an entity receives, in order.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "game/kitweapons/kv_bullet.h"
#include "game/kitweapons/kv_camera_shaker.h"
#include "game/kitweapons/kv_weapon.h"
#include "platform/core/engine.h"
#include "platform/core/entity.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

namespace kitrig {

using Json = nlohmann::json;

// Logs "PlayerTeam 1", "BulletPos", "ApplyTempMod 0.5", "ApplyDamage 20", ... as they arrive.
class Recorder : public rs::Component {
public:
    std::vector<std::string> log;
    void PlayerTeam(int t) { log.push_back("PlayerTeam " + std::to_string(t)); }
    void BulletPos(rs::Vec3 p) {
        lastPos = p;
        log.push_back("BulletPos");
    }
    void ApplyTempMod(float t);
    void ApplyDamage(int d) { log.push_back("ApplyDamage " + std::to_string(d)); }
    void ApplyDamageNoVFX(int d) { log.push_back("ApplyDamageNoVFX " + std::to_string(d)); }
    void MakeNoise(float n);
    void QuickReloadActive(bool) { log.push_back("QuickReloadActive"); }
    void EndReload() { log.push_back("EndReload"); }
    void StartReload() { log.push_back("StartReload"); }
    rs::Vec3 lastPos{0};
};

// A camera that counts its shakes (the top-down cameras implement the same interface).
class ShakeProbe : public rs::Component, public game::KvCameraShaker {
public:
    std::vector<std::string> log;
    void Shake(float factor, float duration) override;
    void ExplosionShake(float factor, float duration) override;
};

Json node(const std::string& name, Json components = Json::array(), Json extra = Json::object());

struct Rig {
    rstest::TempContent content;
    rstest::TestEngine te;
    rs::Engine& e;

    Rig() : te(options(content)), e(te.engine()) {}
    static rstest::TestEngineOptions options(const rstest::TempContent& c);

    // Loads a scene with the soldier "Owner" (recording, audio on its root) holding "Gun" under
    // "Owner/Hand", the weapon's fields merged with `fields`, plus `extra` entities; runs one frame.
    game::KvWeapon& load(const Json& fields = Json::object(), Json extra = Json::array());
    game::KvWeapon& weapon() { return *e.find("Owner/Hand/Gun")->getComponent<game::KvWeapon>(); }
    Recorder& recorder(const std::string& path) { return *e.find(path)->getComponent<Recorder>(); }
    // Every entity of the scene whose name starts with `prefix`, active or not.
    int count(const std::string& prefix);
    int activeBullets();
    void frames(int n, float dt = 1.0f / 60.0f) { te.frames(n, dt); }
};

// A wall at distance z along +z in front of the muzzle, with the tag given and a recorder.
Json wall(const std::string& name, const std::string& tag, float z, Json components = Json::array());

}  // namespace kitrig
