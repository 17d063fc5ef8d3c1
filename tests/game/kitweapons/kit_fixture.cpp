/*
 * Builds a small shooting scene for the weapon tests and records what happens in it.
 * Rig::options() writes the shared templates into a content folder, and Rig::load() turns JSON
 * into a scene with one armed owner, its aim points and whatever targets a test adds. The test
 * then fires and reads the outcome in two ways: from the text logs of Recorder and ShakeProbe, or
 * by counting entities in the scene. A test's own templates have to be written before the load()
 * that names them.
 */
#include "kit_fixture.h"

#include <fmt/format.h>

#include "game/common/messages.h"

namespace kitrig {

// Ties the game's messages to the methods that log them, so a log holds just these messages, in
// the order they arrive.
RS_COMPONENT(Recorder, "KitRecorder") {
    t.message(game::msg::PlayerTeam, &Recorder::PlayerTeam);
    t.message(game::msg::BulletPos, &Recorder::BulletPos);
    t.message(game::msg::ApplyTempMod, &Recorder::ApplyTempMod);
    t.message(game::msg::ApplyDamage, &Recorder::ApplyDamage);
    t.message(game::msg::ApplyDamageNoVFX, &Recorder::ApplyDamageNoVFX);
    t.message(game::msg::MakeNoise, &Recorder::MakeNoise);
    t.message(game::msg::QuickReloadActive, &Recorder::QuickReloadActive);
    t.message(game::msg::EndReload, &Recorder::EndReload);
    t.message(game::msg::StartReload, &Recorder::StartReload);
}

RS_COMPONENT(ShakeProbe, "KitShakeProbe") {}

// Tests compare these strings literally. {} prints the shortest form of a float, so 1 and 0.2 give
// "Shake 1 0.2", with no trailing zeros.
void ShakeProbe::Shake(float factor, float duration) {
    log.push_back(fmt::format("Shake {} {}", factor, duration));
}
void ShakeProbe::ExplosionShake(float factor, float duration) {
    log.push_back(fmt::format("ExplosionShake {} {}", factor, duration));
}

void Recorder::ApplyTempMod(float t) {
    log.push_back(fmt::format("ApplyTempMod {}", t));
}
void Recorder::MakeNoise(float n) {
    log.push_back(fmt::format("MakeNoise {}", n));
}

Json node(const std::string& name, Json components, Json extra) {
    Json n = {{"name", name}, {"components", std::move(components)}};
    // extra is laid over the node, so a components key in it would replace the list passed in.
    for (auto& [k, v] : extra.items()) n[k] = v;
    return n;
}

rstest::TestEngineOptions Rig::options(const rstest::TempContent& c) {
    // A bullet on its own layer with a trail that stays behind when it ends.
    c.templ("kit/bullet", R"({"name": "Bullet", "tag": "Bullets", "layer": "Bullets",
        "components": [
          {"type": "Rigidbody", "useGravity": false, "detectCollisions": false},
          {"type": "SphereCollider", "radius": 0.05},
          {"type": "KvBullet", "DefaultImpactFX": "template:kit/impact",
           "DefaultImpactDecal": "template:kit/decal", "DetachOnDie": ["Trail"]}],
        "children": [{"name": "Trail", "components": [{"type": "TrailRenderer", "time": 0.2}]}]})");
    // The same without blood: direct hits send the damage without effects.
    c.templ("kit/bullet_clean", R"({"name": "Bullet", "tag": "Bullets", "layer": "Bullets",
        "components": [
          {"type": "Rigidbody", "useGravity": false, "detectCollisions": false},
          {"type": "SphereCollider", "radius": 0.05},
          {"type": "KvBullet", "generatesBloodDamage": false, "DefaultImpactFX": "template:kit/impact",
           "DefaultImpactDecal": "template:kit/decal"}]})");
    // Bare names with nothing to remove them, so they stay in the scene and count() can find them
    // after the shot.
    c.templ("kit/impact", R"({"name": "Impact"})");
    c.templ("kit/decal", R"({"name": "Decal"})");
    c.templ("kit/soldier_fx", R"({"name": "SoldierFX"})");
    c.templ("kit/flash", R"({"name": "Flash", "components": [
          {"type": "ParticleSystem", "playOnAwake": false, "looping": false, "duration": 0.05,
           "burstCount": 3, "rateOverTime": 0, "startLifetime": 0.05}]})");
    c.templ("kit/beam", R"({"name": "Beam", "components": [
          {"type": "LineRenderer", "enabled": false},
          {"type": "KvWeaponLaserBeam", "actualIntensityCurve": [[0, 1], [1, 0]],
           "startColor": [1, 0, 0, 1], "endColor": [0, 0, 1, 1]}]})");
    c.templ("kit/beam_hit", R"({"name": "BeamHit", "components": [
          {"type": "ParticleSystem", "playOnAwake": false, "looping": false, "burstCount": 2,
           "rateOverTime": 0}]})");
    rstest::TestEngineOptions o;
    o.contentDir = c.dir();
    return o;
}

// Builds Owner/Hand/Gun with the muzzle at (0, 1, 0.5), loads it and runs a frame before handing
// back the weapon.
game::KvWeapon& Rig::load(const Json& fields, Json extra) {
    Json gun = {{"type", "KvWeapon"},
                {"ShootFXPos", "Owner/Hand/Gun/Muzzle"},
                {"BulletPrefab", "template:kit/bullet"},
                {"ShootFXFLash", "template:kit/flash"},
                {"ShootFXLight", "Owner/Hand/Gun/Light#Light"},
                {"Player", "Owner"},
                {"AIEnemyTarget", "Target"},
                {"AIWeapon", true},
                {"team", 1},
                {"useQuickReload", false},
                {"ShootSFX", Json::array({"shot_rifle"})},
                {"ReloadSFX", "shot_rifle"}};
    // A field from the caller replaces the whole default value of that name; the others stay.
    for (auto& [k, v] : fields.items()) gun[k] = v;
    Json gunEntity = node("Gun", Json::array({gun}), {{"position", {0, 0, 0}}});
    // The names Muzzle and Light must match the paths in ShootFXPos and ShootFXLight above.
    gunEntity["children"] = Json::array(
        {node("Muzzle", Json::array(), {{"position", {0, 0, 0.5}}}),
         node("Light", Json::array({{{"type", "Light"}, {"intensity", 0}}, {{"type", "KvLightAnimator"}}}))});
    Json hand = node("Hand", Json::array(), {{"position", {0, 1, 0}}});
    hand["children"] = Json::array({gunEntity});
    Json owner = node(
        "Owner", Json::array({{{"type", "AudioSource"}, {"playOnAwake", false}}, {{"type", "KitRecorder"}}}));
    owner["children"] = Json::array({hand});
    // The AI target stands so that its aim point (+1.5 up) is level with the muzzle, 20 ahead.
    Json target = node("Target", Json::array(), {{"position", {0, -0.5, 20}}});
    // A player's aim point, level with the muzzle.
    Json aim = node("Aim", Json::array(), {{"position", {0, 1, 20}}});
    Json entities = Json::array({owner, target, aim});
    for (auto& x : extra) entities.push_back(x);
    te.loadScene(Json{{"entities", entities}}.dump());
    te.frames(1);
    return weapon();
}

// Matches the start of the name, so one prefix can cover several templates: "Beam" counts BeamHit
// as well.
int Rig::count(const std::string& prefix) {
    int n = 0;
    e.forEachEntity([&](rs::Entity& x) { n += x.name().rfind(prefix, 0) == 0 ? 1 : 0; });
    return n;
}

int Rig::activeBullets() {
    int n = 0;
    e.forEachEntity([&](rs::Entity& x) {
        // activeInHierarchy leaves out bullets waiting in a pool, and those under an inactive
        // parent.
        if (x.activeInHierarchy() && x.getComponent<game::KvBullet>()) ++n;
    });
    return n;
}

Json wall(const std::string& name, const std::string& tag, float z, Json components) {
    // Added after the caller's components, so the box's index is the number of those passed in.
    // Its near face lies 0.25 before z.
    components.push_back({{"type", "BoxCollider"}, {"size", {10, 10, 0.5}}});
    components.push_back({{"type", "KitRecorder"}});
    return node(name, components, {{"tag", tag}, {"position", {0, 1, z}}});
}

}  // namespace kitrig
