// A floor bakes its walkable surface at level start and wakes its enemies two seconds later.
#include <gtest/gtest.h>

#include "game/level/floor_manager.h"
#include "platform/core/engine.h"
#include "platform/navigation/navigation.h"
#include "support/test_engine.h"

namespace {

// Small floors are loaded from inline scenes, and the clock is stepped to either side of the
// two-second mark. The enemies sit under an inactive parent, so waking them means activating that
// one group. Baking and waking are independent: the second floor has no surface and still wakes
// its group.
TEST(FloorManager, BakesAtOnceAndWakesTheEnemiesAfterTwoSeconds) {
    rstest::TestEngine te;
    te.loadScene(R"({"entities": [
        {"name": "Floor", "components": [{"type": "NavMeshSurface"},
            {"type": "FloorManager", "Enemies": "Floor/Enemies", "nm": "Floor"}],
         "children": [
            {"name": "Slab", "position": [0, -0.15, 0], "scale": [12, 0.3, 12], "components": [{"type": "BoxCollider"}]},
            {"name": "Enemies", "active": false, "children": [{"name": "Soldier", "tag": "Enemy"}]}]}]})");
    te.frames(1);
    auto* surface = te->find("Floor")->getComponent<rs::NavMeshSurface>();
    EXPECT_TRUE(surface->baked());
    EXPECT_GT(surface->polygonCount(), 0);
    EXPECT_EQ(te->countActiveWithTag("Enemy"), 0);
    // With the frame already run this is about 1.92 s, just short of the wake; the next 0.2 s
    // crosses it.
    te.seconds(1.9);
    EXPECT_EQ(te->countActiveWithTag("Enemy"), 0);
    te.seconds(0.2);
    EXPECT_EQ(te->countActiveWithTag("Enemy"), 1);
}

TEST(FloorManager, WithoutASurfaceItStillWakesItsEnemies) {
    rstest::TestEngine te;
    te.loadScene(
        R"({"entities": [{"name": "Floor", "components": [{"type": "FloorManager", "Enemies": "Floor/Enemies"}],
        "children": [{"name": "Enemies", "active": false}]}]})");
    te.seconds(2.1);
    // A lookup by path skips inactive entities, so finding the group shows that it was switched
    // on.
    EXPECT_TRUE(te->find("Floor/Enemies"));
}

}  // namespace
