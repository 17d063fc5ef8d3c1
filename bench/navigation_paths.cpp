// Navigation through the engine against the same work done with Recast/Detour directly. Each pair
// is named <work>_engine and <work>_raw.
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <memory>
#include <vector>

#include "platform/backend/detour/detour_backend.h"
#include "platform/core/engine.h"
#include "platform/core/module.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"

using namespace rs;

namespace {

// The peer arena: a 60 x 60 floor and 20 boxes, baked for soldiers of radius 0.4 and height 1.8.
struct Arena {
    // Owns the navigation world and the surface that the raw pointers below refer to, so those are
    // valid only while the arena lives.
    std::unique_ptr<Engine> engine;
    NavigationWorld* nav = nullptr;
    NavMeshSurface* surface = nullptr;
    // Vertices and triangle indices (three per triangle) gathered as each box is placed. They give
    // bake_raw its input.
    std::vector<Vec3> verts;
    std::vector<int> tris;
    Arena() {
        EngineConfig cfg;
        cfg.echoLog = false;
        engine = std::make_unique<Engine>(cfg);
        std::string error;
        engine->scenes().loadProject(&error);
        installModules(*engine, ModuleOptions{});
        Engine& e = *engine;
        nav = NavigationWorld::of(e);
        Entity& world = e.createEntity("World");
        // The position is set before the triangles are taken, because bake_raw uses the vertices
        // as they come, with no transform of its own.
        auto box = [&](Vec3 p, Vec3 s) {
            Entity& b = e.createEntity("Box", &world);
            b.transform().setPosition(p);
            b.addComponent<BoxCollider>()->setSize(s);
            b.getComponent<BoxCollider>()->appendTriangles(verts, tris);
        };
        // Centre -0.5 and height 1 put the walking surface at y = 0. The boxes below have centre
        // 1.25 and height 2.5, so they stand on it.
        box({0, -0.5f, 0}, {60, 1, 60});
        // The fixed seed gives both halves of a pair the same arena. Boxes may overlap, since
        // nothing here keeps them apart.
        Random r(20240601);
        for (int i = 0; i < 20; ++i)
            box({r.range(-27.0f, 27.0f), 1.25f, r.range(-27.0f, 27.0f)}, {2, 2.5f, 2});
        surface = world.addComponent<NavMeshSurface>();
        surface->setCellSize(0.3f);
        surface->setCellHeight(0.2f);
        surface->setAgentRadius(0.4f);
        surface->setAgentHeight(1.8f);
        surface->setAgentMaxClimb(0.9f);
        // Baked last, once the boxes exist, so the path and crowd benchmarks start with a finished
        // mesh outside their timed loops.
        surface->bake();
    }
    // Needs a baked surface, as the result is dereferenced unchecked. The raw path and crowd
    // benchmarks query this same mesh, so mesh quality does not separate the pairs.
    nav_detail::MeshData& mesh() { return *nav->backend().meshOf(*surface); }
};

// Seeded start and destination pairs, the same for each caller. The count is a power of two so
// that callers can wrap an index with & 127. Points may land inside a box.
std::vector<std::pair<Vec3, Vec3>> endpoints() {
    Random r(11);
    std::vector<std::pair<Vec3, Vec3>> out;
    for (int i = 0; i < 128; ++i)
        out.push_back({{r.range(-28.0f, 28.0f), 0.1f, r.range(-28.0f, 28.0f)},
                       {r.range(-28.0f, 28.0f), 0, r.range(-28.0f, 28.0f)}});
    return out;
}

void bake_engine(benchmark::State& state) {
    Arena a;
    // The constructor has already baked once, so each iteration measures a rebake of an existing
    // surface.
    for (auto _ : state) benchmark::DoNotOptimize(a.surface->bake());
}

// The library's classic single-tile pipeline, from the same triangles.
void bake_raw(benchmark::State& state) {
    Arena a;
    std::vector<float> v;
    for (const Vec3& p : a.verts) v.insert(v.end(), {p.x, p.y, p.z});
    const int nv = static_cast<int>(a.verts.size()), nt = static_cast<int>(a.tris.size() / 3);
    for (auto _ : state) {
        // False turns off Recast's logging and timers, which would otherwise add to the figure.
        rcContext ctx(false);
        rcConfig cfg{};
        cfg.cs = 0.3f;
        cfg.ch = 0.2f;
        cfg.walkableSlopeAngle = 45;
        // Recast wants these three in cells, so they are the arena's agent sizes converted: height
        // 1.8 / 0.2 = 9, climb 0.9 / 0.2 = 4.5 rounded down to 4, radius 0.4 / 0.3 = 1.33 rounded
        // up to 2.
        cfg.walkableHeight = 9;
        cfg.walkableClimb = 4;
        cfg.walkableRadius = 2;
        cfg.maxEdgeLen = 40;
        cfg.maxSimplificationError = 1.3f;
        cfg.minRegionArea = 22;
        cfg.mergeRegionArea = 400;
        cfg.maxVertsPerPoly = 6;
        cfg.detailSampleDist = 1.8f;
        cfg.detailSampleMaxError = 0.2f;
        rcCalcBounds(v.data(), nv, cfg.bmin, cfg.bmax);
        // Leaves one agent height of room above the highest vertex: box tops at 2.5 give an upper
        // bound of 4.3.
        cfg.bmax[1] += 1.8f;
        rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
        rcHeightfield* solid = rcAllocHeightfield();
        rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
        // Must start at zero, the unwalkable area: the marking call sets only triangles within the
        // slope limit and leaves the others, such as box sides, untouched.
        std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, v.data(), nv, a.tris.data(), nt, areas.data());
        rcRasterizeTriangles(&ctx, v.data(), nv, a.tris.data(), areas.data(), nt, *solid, cfg.walkableClimb);
        // This filter runs before the ledge filter because it can make spans walkable again and
        // would undo that one's work.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf);
        rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
        // The watershed partitioning in rcBuildRegions reads this distance field, so it has to be
        // built first, and after the erosion that changes the walkable area.
        rcBuildDistanceField(&ctx, *chf);
        rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
        rcContourSet* cset = rcAllocContourSet();
        rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
        rcPolyMesh* pmesh = rcAllocPolyMesh();
        rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh);
        rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
        rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
        // Recast leaves polygon flags at zero, and a Detour filter passes only polygons that share
        // a flag bit with it.
        for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
        dtNavMeshCreateParams p{};
        p.verts = pmesh->verts;
        p.vertCount = pmesh->nverts;
        p.polys = pmesh->polys;
        p.polyAreas = pmesh->areas;
        p.polyFlags = pmesh->flags;
        p.polyCount = pmesh->npolys;
        p.nvp = pmesh->nvp;
        p.detailMeshes = dmesh->meshes;
        p.detailVerts = dmesh->verts;
        p.detailVertsCount = dmesh->nverts;
        p.detailTris = dmesh->tris;
        p.detailTriCount = dmesh->ntris;
        // Detour takes these in world units, unlike the cell counts in cfg.
        p.walkableHeight = 1.8f;
        p.walkableRadius = 0.4f;
        p.walkableClimb = 0.9f;
        rcVcopy(p.bmin, pmesh->bmin);
        rcVcopy(p.bmax, pmesh->bmax);
        p.cs = cfg.cs;
        p.ch = cfg.ch;
        p.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        if (dtCreateNavMeshData(&p, &data, &size)) {
            dtNavMesh* mesh = dtAllocNavMesh();
            // DT_TILE_FREE_DATA hands the buffer to the mesh, so dtFreeNavMesh releases it too and
            // it must not be freed here.
            mesh->init(data, size, DT_TILE_FREE_DATA);
            dtFreeNavMesh(mesh);
        }
        rcFreePolyMeshDetail(dmesh);
        rcFreePolyMesh(pmesh);
        rcFreeContourSet(cset);
        rcFreeCompactHeightfield(chf);
        rcFreeHeightField(solid);
    }
}

void path_engine(benchmark::State& state) {
    Arena a;
    auto ends = endpoints();
    NavMeshPath path;
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the counter over the 128 pairs: iteration 128 uses pair 0 again.
        auto& q = ends[i++ & 127];
        benchmark::DoNotOptimize(a.nav->calculatePath(q.first, q.second, path));
    }
}

void path_raw(benchmark::State& state) {
    Arena a;
    auto ends = endpoints();
    nav_detail::MeshData& m = a.mesh();
    // Half extents of the search box, so each end snaps to a polygon within 2 units sideways and 4
    // up or down.
    const float ext[3] = {2, 4, 2};
    dtPolyRef polys[256];
    float straight[256 * 3];
    size_t i = 0;
    for (auto _ : state) {
        auto& q = ends[i++ & 127];
        dtPolyRef s = 0, e = 0;
        float sp[3], ep[3];
        m.query->findNearestPoly(&q.first.x, ext, &m.filter, &s, sp);
        m.query->findNearestPoly(&q.second.x, ext, &m.filter, &e, ep);
        int n = 0, ns = 0;
        m.query->findPath(s, e, sp, ep, &m.filter, polys, &n, 256);
        // If an end found no polygon, its reference stays 0, findPath yields no corridor and ns
        // stays 0.
        if (n) m.query->findStraightPath(sp, ep, polys, n, straight, nullptr, nullptr, &ns, 256, 0);
        benchmark::DoNotOptimize(ns);
    }
}

// 100 agents crossing the arena; one crowd step per iteration, new destinations every 5 s.
void crowd_engine(benchmark::State& state) {
    Arena a;
    auto ends = endpoints();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        Entity& w = a.engine->createEntity("Agent");
        w.transform().setPosition(ends[static_cast<size_t>(i)].first);
        auto* ag = w.addComponent<NavMeshAgent>();
        ag->setRadius(0.4f);
        ag->setHeight(1.8f);
        agents.push_back(ag);
    }
    int step = 0;
    for (auto _ : state) {
        // 300 steps of 1/60 s make 5 s. The increment has already happened when the index is
        // formed, so agent i first heads for pair i + 1, then at step 301 for pair i + 45, wrapped
        // at 128.
        if (step++ % 300 == 0)
            for (size_t i = 0; i < agents.size(); ++i)
                agents[i]->setDestination(ends[(i + static_cast<size_t>(step)) & 127].second);
        // Steps navigation alone rather than a whole engine frame, to match the bare crowd update
        // in crowd_raw.
        a.nav->update(1.0f / 60.0f);
    }
}

void crowd_raw(benchmark::State& state) {
    Arena a;
    auto ends = endpoints();
    nav_detail::MeshData& m = a.mesh();
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(128, 1.0f, m.mesh.get());
    dtCrowdAgentParams p{};
    p.radius = 0.4f;
    p.height = 1.8f;
    p.maxAcceleration = 8;
    p.maxSpeed = 3.5f;
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 3;
    // A new crowd fills its slots in order, so agent i gets index i, which requestMoveTarget
    // relies on below.
    for (int i = 0; i < 100; ++i) crowd->addAgent(&ends[static_cast<size_t>(i)].first.x, &p);
    const float ext[3] = {2, 4, 2};
    int step = 0;
    for (auto _ : state) {
        if (step++ % 300 == 0)
            for (int i = 0; i < 100; ++i) {
                dtPolyRef ref = 0;
                float pt[3];
                // A crowd target is a polygon and a point on it, so the destination is snapped to
                // the mesh first. The pair is chosen as in crowd_engine.
                m.query->findNearestPoly(&ends[static_cast<size_t>(i + step) & 127].second.x, ext, &m.filter,
                                         &ref, pt);
                crowd->requestMoveTarget(i, ref, pt);
            }
        crowd->update(1.0f / 60.0f, nullptr);
    }
    // Freed before the arena goes out of scope, because the crowd works on the arena's mesh.
    dtFreeCrowd(crowd);
}

}  // namespace

BENCHMARK(bake_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(bake_raw)->Unit(benchmark::kMillisecond);
BENCHMARK(path_engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(path_raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(crowd_engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(crowd_raw)->Unit(benchmark::kMicrosecond);
