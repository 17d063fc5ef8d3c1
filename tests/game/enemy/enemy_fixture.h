#pragma once
// Scenes for the enemy tests: a tower floor (12 x 12 slab on the level layer, a walkable surface
// baked at once, optional walls), a player character standing or seated beside it, and soldiers
// from the shipped templates. Built as JSON so each test states only what differs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "game/enemy/kv_enemy_ai.h"
#include "platform/core/engine.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "support/test_engine.h"

namespace enemytest {

// Test scenes are written with the JSON library directly; the engine reads them as text.
using Json = nlohmann::json;

inline Json box(const std::string& name, rs::Vec3 pos, rs::Vec3 size, const char* layer = "Level") {
    return {{"name", name},
            {"layer", layer},
            {"position", {pos.x, pos.y, pos.z}},
            {"components", Json::array({{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}})}};
}

// A floor whose slab top is at y = 0, with extra children (walls, cover, soldiers) under it.
inline Json floorEntity(Json children = Json::array()) {
    Json kids = Json::array({box("Slab", {0, -0.15f, 0}, {12, 0.3f, 12})});
    for (auto& c : children) kids.push_back(c);
    // Baked as the towers' floors are (cells 0.1 high, so the slab's top lies on a cell).
    return {{"name", "Floor"},
            {"components", Json::array({{{"type", "NavMeshSurface"}, {"cellHeight", 0.1}}})},
            {"children", kids}};
}

// The player's character as the levels have it: tag "Player", its own layer, a capsule on a
// kinematic body. Without the body the capsule is static, and queries see it where a test moves
// it at once.
inline Json player(rs::Vec3 pos, const std::string& name = "Player", bool body = true) {
    Json components = Json::array(
        {{{"type", "CapsuleCollider"}, {"center", {0, 0.9, 0}}, {"radius", 0.35}, {"height", 1.8}}});
    if (body) components.push_back({{"type", "Rigidbody"}, {"isKinematic", true}});
    return {{"name", name},
            {"tag", "Player"},
            {"layer", "PlayerCharacter"},
            {"position", {pos.x, pos.y, pos.z}},
            {"components", components}};
}

// A soldier of a shipped kind ("rifleman", "guard", "heavy") with field overrides on its AI.
inline Json soldier(const std::string& kind, rs::Vec3 pos, float yaw = 0, Json ai = Json::object(),
                    const std::string& name = "Soldier") {
    Json s = {{"template", "enemy/" + kind},
              {"name", name},
              {"position", {pos.x, pos.y, pos.z}},
              {"rotation", {0, yaw, 0}}};
    if (!ai.empty()) s["overrides"] = {{".#KvEnemyAI", ai}};
    return s;
}

inline Json waypoint(const std::string& name, rs::Vec3 pos) {
    return {{"name", name}, {"position", {pos.x, pos.y, pos.z}}};
}

struct Scene {
    rstest::TestEngine te;
    rs::Engine& e = te.engine();

    explicit Scene(uint64_t seed = 1) : te(options(seed)) {}
    static rstest::TestEngineOptions options(uint64_t seed) {
        rstest::TestEngineOptions o;
        o.seed = seed;
        return o;
    }

    // Loads the entities, bakes every floor and runs the first two frames (the soldiers' set-up
    // and a physics step). As in a level, the floors are baked before the soldiers' agents look
    // for them.
    void load(Json entities) {
        te.loadScene(Json{{"entities", std::move(entities)}}.dump());
        for (auto* s : e.findObjectsOfType<rs::NavMeshSurface>()) EXPECT_TRUE(s->bake());
        for (auto* a : e.findObjectsOfType<rs::NavMeshAgent>()) {
            a->setEnabled(false);
            a->setEnabled(true);
        }
        te.frames(2);
    }
    game::KvEnemyAI& ai(const std::string& path = "Floor/Soldier") {
        rs::Entity* found = e.find(path);
        EXPECT_NE(found, nullptr) << path;
        auto* c = found ? found->getComponent<game::KvEnemyAI>() : nullptr;
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    rs::Entity& entity(const std::string& path) {
        rs::Entity* found = e.find(path);
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
};

}  // namespace enemytest
