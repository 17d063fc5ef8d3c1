/*
 * Builds a one-gun scene as JSON text, runs it in a headless engine and gives tests short ways to
 * reach its parts. scene() merges a test's overrides into default gun fields and wraps the result
 * in a camera, a HUD and a gun entity with its children. Rig writes the templates the gun spawns
 * from, starts the engine, and load() feeds it that text. The other Rig methods look entities up
 * by path in the loaded scene, so load() or another scene load has to come first. The names in the
 * scene text, the gun's references and those lookups must agree.
 */
#pragma once
// A first-person gun on a small rig of its own (camera, HUD texts, fire button, muzzle effects,
// spawn points) with throw-away bullet, casing, grenade and projectile templates, so the gun
// family can be tested without the projectile code.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/controls/shoot_button.h"
#include "game/fpweapons/gun_script_base.h"
#include "platform/core/data.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

namespace gunrig {

// What a test adds around the gun: a tag for the camera, more entities (JSON objects).
struct Extras {
    // Left empty, the camera gets no tag member at all.
    std::string cameraTag;
    // Placed at the top level of the scene after the gun. Rig::load() does not pass extras on, so
    // a test that needs them calls scene() and loads the text itself.
    std::vector<std::string> entities;
};

// The scene of one gun of the given type. `fields` is a JSON object merged into the gun's
// component: a record (Prefabs, Spawnpoints, SoundClips) takes the members it names, any other
// field is replaced.
inline std::string scene(const std::string& type, std::string_view fields = "{}", int pellets = 1,
                         const Extras& extras = {}) {
    // Every type but these two spells the flash light field muzzleFlashLight, with a capital F;
    // the flag picks the key that the gun's type table knows.
    const bool sibling = type != "AutomaticGunScriptTAMO" && type != "HandgunScriptTAMO";
    // The gun's own fields as JSON text, then the overrides.
    std::map<std::string, std::string> gun = {
        {"gunCamera", R"("Cam#Camera")"},
        {"weaponName", R"("TEST GUN")"},
        {"ammo", "30"},
        {"autoReloadDelay", "0.5"},
        {"muzzleParticles", R"("Gun/Muzzle#ParticleSystem")"},
        {"sparkParticles", R"("Gun/Sparks#ParticleSystem")"},
        {sibling ? "muzzleFlashLight" : "muzzleflashLight", R"("Gun/Flash#Light")"},
        {"mainAudioSource", R"("Gun/Main#AudioSource")"},
        {"shootAudioSource", R"("Gun/Shoot#AudioSource")"},
        {"timescaleText", R"("HUD/TimeScale#Text")"},
        {"currentWeaponText", R"("HUD/Weapon#Text")"},
        {"currentAmmoText", R"("HUD/Ammo#Text")"},
        {"totalAmmoText", R"("HUD/Total#Text")"},
        {"shootbtn", R"("HUD/Fire#ShootButton")"}};
    // The quoted list of muzzle paths: for 2 pellets it is "Gun/BulletSpawn0", "Gun/BulletSpawn1".
    // The loop that adds the BulletSpawn children must use the same count and numbering.
    std::string points;
    for (int i = 0; i < pellets; ++i)
        points += (i ? ", \"Gun/BulletSpawn" : "\"Gun/BulletSpawn") + std::to_string(i) + "\"";
    std::map<std::string, std::map<std::string, std::string>> records = {
        {"Prefabs",
         {{"bulletPrefab", R"("template:test/bullet")"},
          {"casingPrefab", R"("template:test/casing")"},
          {"grenadePrefab", R"("template:test/grenade")"},
          {"projectilePrefab", R"("template:test/projectile")"}}},
        {"Spawnpoints",
         {{"casingSpawnPoint", R"("Gun/CasingSpawn")"},
          {"bulletSpawnPoint", "[" + points + "]"},
          {"grenadeSpawnPoint", R"("Gun/GrenadeSpawn")"}}},
        {"SoundClips",
         {{"shootSound", R"("shot_rifle")"},
          {"takeOutSound", R"("take_out")"},
          {"holsterSound", R"("holster")"},
          {"aimSound", R"("aim")"}}}};
    rs::DataDocument overrides = rs::DataDocument::parse(fields, "<gun fields>");
    // Values are kept as JSON text and pasted in unchanged. {"Spawnpoints": {"casingDelayTimer":
    // 0.3}} adds one member and keeps the three spawn points, while {"ammo": 1} replaces the 30.
    // An object under any other key replaces that field as a whole.
    overrides.root().forEachMember([&](const std::string& k, const rs::DataReader& v) {
        if (v.isObject() && records.count(k))
            v.forEachMember([&](const std::string& m, const rs::DataReader& x) { records[k][m] = x.text(); });
        else
            gun[k] = v.text();
    });
    // Joins the members with commas but adds no braces, so the caller can put "type" in front of
    // them or wrap them as a record.
    auto object = [](const std::map<std::string, std::string>& members) {
        std::string out;
        for (const auto& [k, v] : members) out += (out.empty() ? "\"" : ", \"") + k + "\": " + v;
        return out;
    };
    std::string component = "{\"type\": \"" + type + "\", " + object(gun);
    for (const auto& [k, members] : records) component += ", \"" + k + "\": {" + object(members) + "}";
    component += "}";

    // Emits nothing by itself, so any particle that muzzle() or sparks() counts was asked for by
    // the gun. The long lifetime and high maximum keep particles from dying or being capped before
    // a test counts them.
    const std::string silentParticles =
        R"({"type": "ParticleSystem", "playOnAwake": false, "rateOverTime": 0, "startLifetime": 1000,
            "maxParticles": 100000})";
    // `more` is pasted straight after the component list, so when it is not empty it must begin
    // with a comma.
    auto node = [](const std::string& name, const std::string& components = "",
                   const std::string& more = "") {
        return "{\"name\": \"" + name + "\", \"components\": [" + components + "]" + more + "}";
    };
    std::string children = node("Model", "", R"(, "children": [{"name": "Slide"}])") + ", " +
                           node("Main", R"({"type": "AudioSource", "playOnAwake": false})") + ", " +
                           node("Shoot", R"({"type": "AudioSource", "playOnAwake": false})") + ", " +
                           node("Muzzle", silentParticles) + ", " + node("Sparks", silentParticles) + ", " +
                           node("Flash", R"({"type": "Light"})") + ", " +
                           node("CasingSpawn", "", R"(, "position": [0.1, 0, 0])") + ", " +
                           node("GrenadeSpawn") + ", " + node("Silencer", R"({"type": "MeshRenderer"})") +
                           ", " + node("IronSights", R"({"type": "MeshRenderer"})") + ", " +
                           node("Scope2", R"({"type": "MeshRenderer"})") + ", " + node("Scope2Lens") + ", " +
                           node("Scope2Reticle", R"({"type": "SpriteRenderer"})") + ", " +
                           node("Rocket", R"({"type": "MeshRenderer"})");
    // Spawn points sit 0.01 apart along x and 1 ahead on z, so the fifth of five is at x = 0.04
    // and pellets do not start in the same place.
    for (int i = 0; i < pellets; ++i)
        children += ", " + node("BulletSpawn" + std::to_string(i), "",
                                ", \"position\": [" + std::to_string(0.01 * i) + ", 0, 1]");
    const std::string text = R"({"type": "Text"})";
    std::string hud = node("HUD", "",
                           ", \"children\": [" + node("Fire", R"({"type": "ShootButton"})") + ", " +
                               node("TimeScale", text) + ", " + node("Weapon", text) + ", " +
                               node("Ammo", text) + ", " + node("Total", text) + "]");
    std::string gunEntity = node("Gun", R"({"type": "Animator", "controller": "gun"}, )" + component,
                                 ", \"position\": [0.2, -0.2, 0.4], \"children\": [" + children + "]");
    std::string camera = node("Cam", R"({"type": "Camera", "fieldOfView": 40})",
                              extras.cameraTag.empty() ? "" : ", \"tag\": \"" + extras.cameraTag + "\"");
    std::string entities = camera + ", " + hud + ", " + gunEntity;
    for (const std::string& extra : extras.entities) entities += ", " + extra;
    return "{\"entities\": [" + entities + "]}";
}

// A headless engine on a content folder with the test templates.
struct Rig {
    // The order of these three members matters. The folder must exist before options() writes
    // templates into it, the engine needs those options, and e refers into te. Destruction runs in
    // reverse, so the engine is gone before its content folder.
    rstest::TempContent content;
    rstest::TestEngine te;
    rs::Engine& e;

    Rig() : te(options(content)), e(te.engine()) {}
    // Static because it runs while te is still being constructed. It also writes the template
    // files, so they are in place before the engine opens the folder.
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

    // Steps one frame so the gun has run once before the test touches it. The returned pointer
    // belongs to the gun's entity, not to the caller.
    game::GunScriptBase* load(const std::string& type, std::string_view fields = "{}", int pellets = 1) {
        te.loadScene(scene(type, fields, pellets));
        te.frames(1);
        return gun();
    }
    // Asks for the base class, so the same call finds whichever gun type was loaded.
    game::GunScriptBase* gun() { return e.find("Gun")->getComponent<game::GunScriptBase>(); }
    game::ShootButton& button() { return *e.find("HUD/Fire")->getComponent<game::ShootButton>(); }
    rs::Animator& anim() { return *e.find("Gun")->getComponent<rs::Animator>(); }
    template <class T>
    T& at(const std::string& path) {
        // The path must name an entity in the loaded scene that has a T, because both results are
        // used without a check.
        return *e.find(path)->getComponent<T>();
    }
    std::string text(const std::string& name) { return at<rs::Text>("HUD/" + name).text; }
    int count(const std::string& name) {
        int n = 0;
        // Needs the exact name with the suffix, so "Bullet" matches "Bullet (Clone)" but not the
        // BulletSpawn0 child. The result is what exists now, from all shots so far, not just the
        // last one.
        e.forEachEntity([&](rs::Entity& x) { n += x.name() == name + " (Clone)" ? 1 : 0; });
        return n;
    }
    int muzzle() { return at<rs::ParticleSystem>("Gun/Muzzle").particleCount(); }
    int sparks() { return at<rs::ParticleSystem>("Gun/Sparks").particleCount(); }
    // The key is down for exactly one frame. The release comes after that frame, so the gun sees
    // it only when the caller steps again.
    void tapKey(rs::Key k) {
        e.input().pressKey(k);
        te.frames(1);
        e.input().releaseKey(k);
    }
};

}  // namespace gunrig
