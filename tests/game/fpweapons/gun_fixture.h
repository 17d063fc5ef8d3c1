#pragma once
// A first-person gun on a small rig of its own (camera, HUD texts, fire button, muzzle effects,
// spawn points) with throw-away bullet, casing, grenade and projectile templates, so the gun
// family can be tested without the projectile code.
#include <gtest/gtest.h>

#include <string>

#include "game/controls/shoot_button.h"
#include "game/fpweapons/gun_script_base.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

namespace gunrig {

// The scene of one gun of the given type with extra fields merged into its component.
inline std::string scene(const std::string& type, const rs::Json& fields = rs::Json::object(),
                         int pellets = 1) {
    using rs::Json;
    auto one = [](Json component) { return Json::array({std::move(component)}); };
    auto node = [](const char* name, Json components = Json::array()) {
        return Json{{"name", name}, {"components", std::move(components)}};
    };
    auto silentParticles = Json{{"type", "ParticleSystem"},
                                {"playOnAwake", false},
                                {"rateOverTime", 0},
                                {"startLifetime", 1000},
                                {"maxParticles", 100000}};
    Json model = node("Model");
    model["children"] = Json::array({node("Slide")});
    Json casing = node("CasingSpawn");
    casing["position"] = Json::array({0.1, 0, 0});
    Json children = Json::array({model, node("Main", one({{"type", "AudioSource"}, {"playOnAwake", false}})),
                                 node("Shoot", one({{"type", "AudioSource"}, {"playOnAwake", false}})),
                                 node("Muzzle", one(silentParticles)), node("Sparks", one(silentParticles)),
                                 node("Flash", one({{"type", "Light"}})), casing, node("GrenadeSpawn"),
                                 node("Silencer", one({{"type", "MeshRenderer"}})),
                                 node("IronSights", one({{"type", "MeshRenderer"}})),
                                 node("Scope2", one({{"type", "MeshRenderer"}})), node("Scope2Lens"),
                                 node("Scope2Reticle", one({{"type", "SpriteRenderer"}})),
                                 node("Rocket", one({{"type", "MeshRenderer"}}))});
    rs::Json bulletPoints = rs::Json::array();
    for (int i = 0; i < pellets; ++i) {
        const std::string name = "BulletSpawn" + std::to_string(i);
        Json point = node(name.c_str());
        point["position"] = Json::array({0.01 * i, 0, 1});
        children.push_back(point);
        bulletPoints.push_back("Gun/" + name);
    }
    const bool sibling = type != "AutomaticGunScriptTAMO" && type != "HandgunScriptTAMO";
    rs::Json gun = {{"type", type},
                    {"gunCamera", "Cam#Camera"},
                    {"weaponName", "TEST GUN"},
                    {"ammo", 30},
                    {"autoReloadDelay", 0.5},
                    {"muzzleParticles", "Gun/Muzzle#ParticleSystem"},
                    {"sparkParticles", "Gun/Sparks#ParticleSystem"},
                    {sibling ? "muzzleFlashLight" : "muzzleflashLight", "Gun/Flash#Light"},
                    {"mainAudioSource", "Gun/Main#AudioSource"},
                    {"shootAudioSource", "Gun/Shoot#AudioSource"},
                    {"timescaleText", "HUD/TimeScale#Text"},
                    {"currentWeaponText", "HUD/Weapon#Text"},
                    {"currentAmmoText", "HUD/Ammo#Text"},
                    {"totalAmmoText", "HUD/Total#Text"},
                    {"Prefabs",
                     {{"bulletPrefab", "template:test/bullet"},
                      {"casingPrefab", "template:test/casing"},
                      {"grenadePrefab", "template:test/grenade"},
                      {"projectilePrefab", "template:test/projectile"}}},
                    {"Spawnpoints",
                     {{"casingSpawnPoint", "Gun/CasingSpawn"},
                      {"bulletSpawnPoint", bulletPoints},
                      {"grenadeSpawnPoint", "Gun/GrenadeSpawn"}}},
                    {"SoundClips",
                     {{"shootSound", "shot_rifle"},
                      {"takeOutSound", "take_out"},
                      {"holsterSound", "holster"},
                      {"aimSound", "aim"}}},
                    {"shootbtn", "HUD/Fire#ShootButton"}};
    for (auto& [k, v] : fields.items()) {
        if (v.is_object() && gun.contains(k))
            gun[k].update(v);
        else
            gun[k] = v;
    }
    Json text = one({{"type", "Text"}});
    Json hud = node("HUD");
    hud["children"] = Json::array({node("Fire", one({{"type", "ShootButton"}})), node("TimeScale", text),
                                   node("Weapon", text), node("Ammo", text), node("Total", text)});
    Json gunEntity = node("Gun", Json::array({Json{{"type", "Animator"}, {"controller", "gun"}}, gun}));
    gunEntity["position"] = Json::array({0.2, -0.2, 0.4});
    gunEntity["children"] = children;
    Json s = {{"entities",
               Json::array({node("Cam", one({{"type", "Camera"}, {"fieldOfView", 40}})), hud, gunEntity})}};
    return s.dump();
}

// A headless engine on a content folder with the test templates.
struct Rig {
    rstest::TempContent content;
    rstest::TestEngine te;
    rs::Engine& e;

    Rig() : te(options(content)), e(te.engine()) {}
    static rstest::TestEngineOptions options(const rstest::TempContent& c) {
        c.templ("test/bullet",
                R"({"name": "Bullet", "components": [{"type": "Rigidbody", "useGravity": false}]})");
        c.templ("test/casing", R"({"name": "Casing"})");
        c.templ("test/grenade", R"({"name": "Grenade"})");
        c.templ("test/projectile",
                R"({"name": "Projectile", "components": [{"type": "Rigidbody", "useGravity": false}]})");
        rstest::TestEngineOptions o;
        o.contentDir = c.dir();
        o.debug = true;  // the bench tests the test keys too
        return o;
    }

    game::GunScriptBase* load(const std::string& type, const rs::Json& fields = rs::Json::object(),
                              int pellets = 1) {
        te.loadScene(scene(type, fields, pellets));
        te.frames(1);
        return gun();
    }
    game::GunScriptBase* gun() { return e.find("Gun")->getComponent<game::GunScriptBase>(); }
    game::ShootButton& button() { return *e.find("HUD/Fire")->getComponent<game::ShootButton>(); }
    rs::Animator& anim() { return *e.find("Gun")->getComponent<rs::Animator>(); }
    template <class T>
    T& at(const std::string& path) {
        return *e.find(path)->getComponent<T>();
    }
    std::string text(const std::string& name) { return at<rs::Text>("HUD/" + name).text; }
    int count(const std::string& name) {
        int n = 0;
        e.forEachEntity([&](rs::Entity& x) { n += x.name() == name + " (Clone)" ? 1 : 0; });
        return n;
    }
    int muzzle() { return at<rs::ParticleSystem>("Gun/Muzzle").particleCount(); }
    int sparks() { return at<rs::ParticleSystem>("Gun/Sparks").particleCount(); }
    void tapKey(rs::Key k) {
        e.input().pressKey(k);
        te.frames(1);
        e.input().releaseKey(k);
    }
};

}  // namespace gunrig
