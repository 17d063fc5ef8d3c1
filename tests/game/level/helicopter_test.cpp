// The helicopter's turn and its one descent per pass through the heading window.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/common/settings_keys.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/level/floor_manager.h"
#include "game/level/game_manager.h"
#include "game/level/helicopter.h"
#include "game/level/level_maker.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "platform/core/engine.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/rendering/rendering.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

namespace {

struct Flight {
    rstest::TestEngine te{{.installModules = false}};
    rs::Entity& heli = te->createEntity("Heli");
    game::Helicopter* h;
    Flight(float speed, float heading) {
        heli.transform().setPosition({0, 11.5f, 0});
        heli.transform().setEulerAngles({0, heading, 0});
        h = heli.addComponent<game::Helicopter>();
        h->speed = speed;
    }
    float y() { return heli.transform().position().y; }
};

TEST(Helicopter, OneDescentPerTurn) {
    Flight f(36, 0);  // one turn in 10 s; the window opens at 20 degrees, 0.56 s in
    f.te.seconds(0.65);
    EXPECT_FLOAT_EQ(f.y(), 11.5f) << "the drop starts 0.1 s after the request";
    f.te.seconds(0.6);
    EXPECT_LT(f.y(), 11.5f);
    EXPECT_GT(f.y(), 9.0f);
    f.te.seconds(1.0);
    EXPECT_NEAR(f.y(), 9.0f, 1e-4) << "one pass, one descent of 2.5";
    f.te.seconds(10);
    EXPECT_NEAR(f.y(), 6.5f, 1e-4) << "and 2.5 more on the next turn";
}

TEST(Helicopter, WindowRules) {
    struct Case {
        const char* name;
        float speed, heading, seconds, expectedDrop;
    };
    const Case cases[] = {
        {"heading already in the window descends from the first frame", 36, 25, 1.5f, 2.5f},
        {"standing still outside the window never descends", 0, 100, 5, 0},
        {"negative speed turns the other way through the same window", -36, 40, 3, 2.5f},
        // Slower than 10 degrees per second a pass lasts over a second: it drops twice.
        {"a slow pass drops again once the first descent ended", 5, 19.9f, 3.5f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flight f(c.speed, c.heading);
        f.te.seconds(c.seconds);
        EXPECT_NEAR(11.5f - f.y(), c.expectedDrop, 1e-3);
    }
}

TEST(Helicopter, CirclesOnAtTheLowestFloorOnceItGetsThere) {
    // A level whose figures are never all shot: the first tower (3 floors) and the tallest (8),
    // at the "Game" scene's turning speed, for ten minutes at 20 frames a second.
    for (int floors : {3, 8}) {
        SCOPED_TRACE(std::to_string(floors) + " floors");
        const float top = -2.5f + 2.5f * static_cast<float>(floors - 1);
        Flight f(12, 0);
        f.heli.transform().setPosition({0, top + 1.5f, 0});
        for (int i = 0; i < floors; ++i)
            f.te->createEntity("Floor" + std::to_string(i))
                .addComponent<game::FloorManager>()
                ->transform()
                .setPosition({0, -2.5f + 2.5f * static_cast<float>(i), 0});
        // The first drop comes 1.7 s in, then one a turn (30 s): n - 1 drops reach the lowest floor.
        f.te.seconds(30.0 * (floors - 2) + 3.0, 1.0f / 20);
        EXPECT_NEAR(f.y(), -1.0f, 1e-3) << "down to the lowest floor, as high over it as over the top";
        f.te.seconds(600, 1.0f / 20);
        EXPECT_NEAR(f.y(), -1.0f, 1e-3) << "and no lower";
        EXPECT_NEAR(f.h->lowestHeight(), -1.0f, 1e-4);
    }
}

TEST(Helicopter, TheGameSceneBoundsTheDescentByTheLayoutsLowestFloor) {
    for (int level : {0, 9}) {  // the first tower and the tallest
        SCOPED_TRACE(level);
        rstest::TestEngine te;
        te->settings().setInt(game::keys::Level, level);
        std::string error;
        ASSERT_TRUE(te->scenes().loadNow("Game", &error)) << error;
        te.frames(1);
        auto* h = te->find("Helicopter")->getComponent<game::Helicopter>();
        EXPECT_FLOAT_EQ(h->lowestHeight(), -1.0f) << "the lowest floor stands at -2.5";
    }
}

// The tallest tower in the "Game" scene: the helicopter circles each floor until its last soldier
// is down, and every soldier can be seen from the seat on some heading of that floor's circle,
// so every soldier of the level can be reached and the level won.
TEST(Helicopter, HoldsEachFloorOfTheTallestTowerUntilItsSoldiersAreDownAndSeesEveryOne) {
    rstest::TestEngine te({.seed = 11});
    rs::Engine& e = te.engine();
    e.settings().setInt(game::keys::Level, 9);
    e.settings().setInt(game::keys::Player, 0);
    std::string error;
    ASSERT_TRUE(e.scenes().loadNow("Game", &error)) << error;
    constexpr float dt = 1.0f / 20;
    te.frames(1, dt);
    // Nobody ends the level by shooting the player.
    game::GameManager& gm = *game::GameManager::instance;
    gm.life = 1 << 30;
    auto* inv = e.findWithTag("Player")->getComponent<game::KvTopDownCharInventory>();
    inv->Health = inv->ActualHealth = 1 << 30;
    auto* h = e.find("Helicopter")->getComponent<game::Helicopter>();
    rs::Transform& heli = h->transform();
    std::vector<float> floors;
    for (auto* f : e.findObjectsOfType<game::FloorManager>()) floors.push_back(f->transform().position().y);
    std::sort(floors.rbegin(), floors.rend());
    ASSERT_EQ(floors.size(), 8u);
    EXPECT_FLOAT_EQ(h->currentFloorHeight(), floors[0]);
    // One pass through the descent window from just before it, at the scene's turning speed.
    auto pass = [&] {
        heli.setEulerAngles({0, 18, 0});  // the window at 0.17 s, the drop over by 1.3 s
        te.seconds(1.4, dt);
    };
    pass();  // still asleep: the floors wake at 2 s, and a sleeping floor holds the helicopter too
    EXPECT_FLOAT_EQ(h->currentFloorHeight(), floors[0]);
    te.seconds(1.0, dt);
    const float speed = h->speed;
    for (size_t k = 0; k < floors.size(); ++k) {
        SCOPED_TRACE("floor " + std::to_string(k) + " from the top");
        pass();
        ASSERT_NEAR(h->currentFloorHeight(), floors[k], 1e-3) << "held while its soldiers stand";
        std::vector<rs::Ref<game::KvEnemyAI>> onFloor;
        for (auto* ai : e.findObjectsOfType<game::KvEnemyAI>())
            if (!ai->dead && std::abs(ai->transform().position().y - floors[k]) < 1.0f)
                onFloor.emplace_back(ai);
        ASSERT_FALSE(onFloor.empty());
        // A full circle of headings (the descent window left out): each soldier is in clear sight
        // of the eye on one of them at least, as the autoplay bot aims.
        std::set<const game::KvEnemyAI*> seen;
        h->speed = 0;
        for (float heading = 0; heading < 360; heading += 12) {
            if (heading >= 18 && heading <= 35) continue;
            heli.setEulerAngles({0, heading, 0});
            te.frames(1, dt);
            rs::PhysicsWorld::of(e)->syncTransforms();
            const rs::Vec3 eye = rs::Camera::main(e)->transform().position();
            for (auto& ref : onFloor) {
                game::KvEnemyAI* ai = ref.get();
                if (!ai) continue;
                const rs::Vec3 point = ai->entity().getComponentInChildren<rs::Collider>()->bounds().center;
                rs::RaycastHit hit;
                rs::QueryFilter solid;
                solid.triggers = rs::QueryTriggers::Ignore;
                const float d = glm::length(point - eye);
                if (!rs::PhysicsWorld::of(e)->raycast(eye, (point - eye) / d, hit, d + 0.5f, solid)) continue;
                const rs::Transform& t = hit.entity()->transform();
                if (&t == &ai->transform() || t.isChildOf(ai->transform())) seen.insert(ai);
            }
        }
        h->speed = speed;
        for (auto& ref : onFloor)
            if (ref) {
                EXPECT_TRUE(seen.count(ref.get())) << ref->entity().name() << " is never in sight";
            }
        pass();
        EXPECT_NEAR(h->currentFloorHeight(), floors[k], 1e-3) << "a soldier still stands";
        for (auto& ref : onFloor)
            if (game::KvEnemyAI* ai = ref.get()) ai->ApplyDamageNoVFX(ai->Health);
        te.frames(1, dt);
        if (k + 1 == floors.size()) break;
        pass();
        EXPECT_NEAR(h->currentFloorHeight(), floors[k + 1], 1e-3) << "the floor is clear: one floor down";
    }
    te.frames(2, dt);
    EXPECT_EQ(e.scenes().activeName(), "GameWin") << "the last floor's last soldier wins the level";
}

// Every tower of the level list: once its floors wake, each soldier walks its own floor, in the
// open (a soldier inside the stair core's walls could never be seen, so never killed).
TEST(Helicopter, EverySoldierOfEveryTowerWakesOnItsOwnFloorOutsideTheCore) {
    rstest::TestEngine te({.seed = 3});
    rs::Engine& e = te.engine();
    for (int level = 0; level < 10; ++level) {
        SCOPED_TRACE("tower " + std::to_string(level + 1));
        e.settings().setInt(game::keys::Level, level);
        std::string error;
        ASSERT_TRUE(e.scenes().loadNow("Game", &error)) << error;
        te.seconds(3.0, 1.0f / 20);
        int soldiers = 0;
        for (auto* ai : e.findObjectsOfType<game::KvEnemyAI>()) {
            ++soldiers;
            const rs::Transform* floor = ai->transform().parent()->parent();
            auto* agent = ai->getComponent<rs::NavMeshAgent>();
            ASSERT_TRUE(agent && agent->surface()) << ai->entity().name();
            EXPECT_EQ(&agent->surface()->entity(), &floor->entity()) << ai->entity().path();
            const rs::Vec3 at = ai->transform().position() - floor->position();
            EXPECT_NEAR(at.y, 0, 0.05) << ai->entity().path();
            EXPECT_FALSE(std::abs(at.x) < 1 && std::abs(at.z) < 1)
                << ai->entity().path() << " inside the core";
        }
        EXPECT_GT(soldiers, 0);
    }
}

TEST(LevelMaker, ChainsRandomSegmentsThenTheEnd) {
    rstest::TempContent content;
    // A segment's second child is where the next one attaches.
    content.templ(
        "seg",
        R"({"name": "Seg", "children": [{"name": "Floor"}, {"name": "Next", "position": [0, 0, 10]}]})");
    content.templ("end", R"({"name": "End"})");
    for (uint64_t seed : {1, 2, 3, 4, 5, 6}) {
        rstest::TestEngine te({.contentDir = content.dir(), .seed = seed});
        te.loadScene(R"({"entities": [{"name": "Start", "position": [0, 0, 5]},
            {"name": "Maker", "components": [{"type": "LevelMaker", "Tracks": ["template:seg"],
             "StartLine": "Start", "EndTrack": "template:end"}]}]})");
        te.frames(1);
        auto segments = te->roots().size() - 3;  // Start, Maker and End
        ASSERT_NE(te->find("End (Clone)"), nullptr);
        EXPECT_GE(segments, 3u);
        EXPECT_LE(segments, 8u);
        EXPECT_FLOAT_EQ(te->find("End (Clone)")->transform().position().z,
                        5.0f + 10.0f * static_cast<float>(segments));
    }
}

}  // namespace
