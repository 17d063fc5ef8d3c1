// The bake's tiles are built by a few workers: the mesh must be the one the calling thread alone
// builds, byte for byte, tile for tile.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/detour/detour_backend.h"
#include "platform/core/random.h"
#include "platform/navigation/navigation.h"
#include "support/test_engine.h"
#include "tests/platform/physics/physics_test_util.h"

using namespace rs;

namespace {

struct Tile {
    int x, y, layer;
    std::vector<unsigned char> bytes;
    bool operator==(const Tile&) const = default;
};

// Every tile of the surface's navigation mesh and of its tile cache, in slot order.
std::vector<Tile> tilesOf(nav_detail::MeshData& m) {
    std::vector<Tile> out;
    const dtNavMesh& mesh = *m.mesh;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* t = mesh.getTile(i);
        if (!t || !t->header) continue;
        out.push_back({t->header->x, t->header->y, t->header->layer,
                       std::vector<unsigned char>(t->data, t->data + t->dataSize)});
    }
    const dtTileCache& cache = *m.cache;
    for (int i = 0; i < cache.getTileCount(); ++i) {
        const dtCompressedTile* t = cache.getTile(i);
        if (!t || !t->header) continue;
        out.push_back({t->header->tx, t->header->ty, -1 - t->header->tlayer,
                       std::vector<unsigned char>(t->data, t->data + t->dataSize)});
    }
    return out;
}

TEST(NavigationBake, TheWorkersBuildTheSerialBakesTilesByteForByte) {
    rstest::TestEngine t;
    Engine& e = t.engine();
    NavigationWorld& nav = *NavigationWorld::of(e);
    // The peer scene's arena kind: a floor, boxes, a ramp and a raised deck, over many tiles.
    Entity& world = e.createEntity("World");
    rstest::box(e, "Floor", {0, -0.5f, 0}, {60, 1, 60}, &world);
    Random r(20240601);
    for (int i = 0; i < 20; ++i) {
        const float x = r.range(-27.0f, 27.0f), z = r.range(-27.0f, 27.0f);
        rstest::box(e, "Box", {x, 1.25f, z}, {2, 2.5f, 2}, &world);
    }
    Entity& ramp = rstest::box(e, "Ramp", {10, 0.5f, -10}, {2, 0.3f, 8}, &world);
    ramp.transform().setRotation(math::fromEuler({15, 0, 0}));
    rstest::box(e, "Deck", {-12, 2, 12}, {8, 0.4f, 8}, &world);
    auto* surface = world.addComponent<NavMeshSurface>();
    surface->setCellSize(0.3f);
    surface->setCellHeight(0.2f);
    surface->setAgentRadius(0.4f);

    nav.backend().setBakeWorkers(1);
    ASSERT_TRUE(surface->bake());
    const std::vector<Tile> serial = tilesOf(*nav.backend().meshOf(*surface));
    const int polygons = surface->polygonCount();
    ASSERT_GT(serial.size(), 16u) << "a bake of many tiles";
    for (int workers : {2, 4, 7}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        nav.backend().setBakeWorkers(workers);
        ASSERT_TRUE(surface->bake());
        EXPECT_EQ(surface->polygonCount(), polygons);
        const std::vector<Tile> parallel = tilesOf(*nav.backend().meshOf(*surface));
        ASSERT_EQ(parallel.size(), serial.size());
        for (size_t i = 0; i < serial.size(); ++i)
            EXPECT_TRUE(parallel[i] == serial[i])
                << "tile " << serial[i].x << "," << serial[i].y << " layer " << serial[i].layer;
    }
}

}  // namespace
