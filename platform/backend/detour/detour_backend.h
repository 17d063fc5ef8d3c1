#pragma once
#include "platform/core/detail/internal.h"
// Navigation on Recast (bake), DetourTileCache (tiles that obstacles carve), Detour (queries) and
// DetourCrowd (agents). Only this folder includes those libraries.
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/navigation/navigation.h"

namespace rs::nav_detail {

// Poly flags and areas of our meshes: one kind of ground, walkable by everyone.
inline constexpr unsigned short kWalkFlag = 1;
inline constexpr unsigned char kGroundArea = 0;
inline constexpr int kMaxPathPolys = 255;  // the crowd's corridors hold fewer than 256

struct MeshDeleter {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
    void operator()(dtTileCache* c) const { dtFreeTileCache(c); }
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// Tiles are kept as they are: they are small and the bake is what we time.
struct PlainCompressor : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override;
};

struct GroundProcess : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};

struct AgentRec;
struct ObstacleRec;

// One baked surface.
struct MeshData {
    PlainCompressor compressor;
    GroundProcess process;
    dtTileCacheAlloc alloc;
    std::unique_ptr<dtTileCache, MeshDeleter> cache;
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, MeshDeleter> query;
    std::unique_ptr<dtCrowd, MeshDeleter> crowd;
    dtQueryFilter filter;
    int crowdCapacity = 0;
    float maxAgentRadius = 0;
    Bounds bounds;
    int polygons = 0;
    std::vector<AgentRec*> agents;  // bound to this mesh, by crowd index
};

struct SurfaceRec {
    NavMeshSurface* surface = nullptr;
    uint32_t serial = 0;
    bool live = false;
    std::unique_ptr<MeshData> data;
};

struct AgentRec {
    NavMeshAgent* agent = nullptr;
    uint32_t serial = 0;
    SurfaceRec* surface = nullptr;
    int index = -1;  // in the surface's crowd
    bool hasTarget = false;
    Vec3 target{0};        // as asked
    Vec3 targetOnMesh{0};  // where the path ends
    bool partial = false;
    Vec3 written{0};  // what the agent last wrote to its entity
    bool wrote = false;
    bool hasOverride = false;
    bool overrideUsed = false;  // a step has applied it; it ends when the next frame begins
    Vec3 overrideVelocity{0};
    bool paramsDirty = true;
    // Caches of the path's corners and length, refreshed when asked after a change.
    mutable bool pathDirty = true;
    mutable NavMeshPath path;
    mutable float remaining = 0;
    Vec3 prevPos{0};
};

struct ObstacleRec {
    NavMeshObstacle* obstacle = nullptr;
    uint32_t serial = 0;
    Vec3 pos{0};
    float yaw = 0;
    bool placed = false;
    std::vector<std::pair<SurfaceRec*, dtObstacleRef>> refs;
};

class Backend {
public:
    explicit Backend(NavigationWorld& world);
    ~Backend();

    NavigationWorld& world() { return world_; }
    Engine& engine();

    // Surfaces.
    void addSurface(NavMeshSurface& s);
    void setSurfaceLive(NavMeshSurface& s, bool live);
    void removeSurface(NavMeshSurface& s);
    bool bake(NavMeshSurface& s);
    // How many threads build a bake's tiles (the calling one among them); 1 bakes on the calling
    // thread alone. The result is the same whatever the count.
    void setBakeWorkers(int n) { bakeWorkers_ = std::max(n, 1); }
    int bakeWorkers() const { return bakeWorkers_; }
    void clearSurface(SurfaceRec& s);

    // Agents.
    void addAgent(NavMeshAgent& a);
    void removeAgent(NavMeshAgent& a);
    bool setDestination(AgentRec& a, const Vec3& target);
    void resetPath(AgentRec& a);
    bool warp(AgentRec& a, const Vec3& pos);
    void refreshPath(const AgentRec& a) const;
    const dtCrowdAgent* crowdAgent(const AgentRec& a) const;
    dtCrowdAgent* crowdAgent(AgentRec& a);

    // Obstacles.
    void addObstacle(NavMeshObstacle& o);
    void removeObstacle(NavMeshObstacle& o);
    void obstacleChanged(NavMeshObstacle& o);

    // Queries.
    SurfaceRec* nearestSurface(const Vec3& p, const float* halfExtents, dtPolyRef* ref, Vec3* onMesh) const;
    bool findPath(MeshData& m, const Vec3& from, const Vec3& to, NavMeshPath& path);

    void beginFrame();
    // The nearest point of `m` to `to`: close by, else within a wide box (far = true).
    bool nearestEnd(MeshData& m, const Vec3& to, dtPolyRef& ref, float* end, bool& far);
    void update(float dt);
    NavigationStats stats() const;
    // The library objects of a baked surface (benchmarks compare against them), or null.
    MeshData* meshOf(const NavMeshSurface& s) const {
        return s.rec_ && s.rec_->data ? s.rec_->data.get() : nullptr;
    }

private:
    bool bind(AgentRec& a);
    void unbind(AgentRec& a);
    bool growCrowd(SurfaceRec& s);
    bool initCrowd(MeshData& m, int capacity);
    dtCrowdAgentParams paramsOf(const NavMeshAgent& a) const;
    void placeObstacle(ObstacleRec& o);
    void unplaceObstacle(ObstacleRec& o);
    void settleTileCaches();
    void writeAgent(AgentRec& a, float dt);

    NavigationWorld& world_;
    std::vector<std::unique_ptr<SurfaceRec>> surfaces_;
    std::vector<std::unique_ptr<AgentRec>> agents_;
    std::vector<std::unique_ptr<ObstacleRec>> obstacles_;
    uint32_t serial_ = 0;
    uint64_t steps_ = 0;
    int bakeWorkers_ = defaultBakeWorkers();
    static int defaultBakeWorkers();
    bool cachesDirty_ = false;
    // Scratch of path queries, kept so that queries allocate nothing.
    dtPolyRef polys_[kMaxPathPolys];
    float straight_[kMaxPathPolys * 3];
};

inline const float* fv(const Vec3& v) {
    return &v.x;
}
inline Vec3 tv(const float* f) {
    return {f[0], f[1], f[2]};
}

}  // namespace rs::nav_detail
