// Baking a surface: the colliders' triangles are voxelised tile by tile (Recast), each tile's
// height-field layers are stored in a tile cache, and the cache builds the navigation tiles.
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "platform/backend/detour/detour_backend.h"
#include "platform/core/engine.h"

namespace rs::nav_detail {

dtStatus PlainCompressor::compress(const unsigned char* buffer, const int bufferSize,
                                   unsigned char* compressed, const int maxCompressedSize,
                                   int* compressedSize) {
    if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
}

dtStatus PlainCompressor::decompress(const unsigned char* compressed, const int compressedSize,
                                     unsigned char* buffer, const int maxBufferSize, int* bufferSize) {
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
}

void GroundProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                            unsigned short* polyFlags) {
    // The default query filter refuses polygons without flags: every walkable one gets one.
    for (int i = 0; i < params->polyCount; ++i) {
        if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = kGroundArea;
        polyFlags[i] = polyAreas[i] == kGroundArea ? kWalkFlag : 0;
    }
}

namespace {

// Geometry of a bake, in world space.
struct Geometry {
    std::vector<Vec3> verts;
    std::vector<int> tris;
    std::vector<float> flat;  // verts as floats for Recast
    Vec3 lo{0}, hi{0};
};

bool collect(NavMeshSurface& s, Geometry& g) {
    for (Collider* c : s.entity().getComponentsInChildren<Collider>()) {
        if (!c->isActiveAndEnabled() || c->isTrigger() || c->shape() == ColliderShape::Controller) continue;
        if (Rigidbody* rb = c->attachedRigidbody(); rb && !rb->isKinematic()) continue;
        if (!s.layerMask().contains(c->entity().layer())) continue;
        c->appendTriangles(g.verts, g.tris);
    }
    if (g.tris.empty()) return false;
    g.lo = g.hi = g.verts[0];
    g.flat.reserve(g.verts.size() * 3);
    for (const Vec3& v : g.verts) {
        g.lo = glm::min(g.lo, v);
        g.hi = glm::max(g.hi, v);
        g.flat.insert(g.flat.end(), {v.x, v.y, v.z});
    }
    return true;
}

int nextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

int ilog2(int v) {
    int r = 0;
    while ((1 << (r + 1)) <= v) ++r;
    return r;
}

// Owners for Recast's build objects.
struct RecastScratch {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcHeightfieldLayerSet* lset = nullptr;
    ~RecastScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeHeightfieldLayerSet(lset);
    }
};

// One tile's compressed height-field layers, or why they could not be built.
struct TileLayers {
    std::vector<std::pair<unsigned char*, int>> layers;
    std::string error;
};

// What every tile of a bake shares (read only while the workers run).
struct TileJob {
    const Geometry& g;
    const rcConfig& cfg;
    float cs;
    int ts, tw, layersPerTile;
    dtTileCacheCompressor* compressor;  // stateless: safe from several threads
};

// Voxelises tile tx, ty and stores its layers.
void buildTile(const TileJob& job, int tx, int ty, TileLayers& out, std::vector<int>& tileTris,
               std::vector<unsigned char>& areas) {
    const Geometry& g = job.g;
    const rcConfig& cfg = job.cfg;
    const float cs = job.cs;
    const int ts = job.ts;
    rcContext ctx(false);
    const int ntris = static_cast<int>(g.tris.size() / 3);
    const float border = static_cast<float>(cfg.borderSize) * cs;
    rcConfig tc = cfg;
    tc.bmin[0] = cfg.bmin[0] + static_cast<float>(tx * ts) * cs - border;
    tc.bmin[2] = cfg.bmin[2] + static_cast<float>(ty * ts) * cs - border;
    tc.bmax[0] = cfg.bmin[0] + static_cast<float>((tx + 1) * ts) * cs + border;
    tc.bmax[2] = cfg.bmin[2] + static_cast<float>((ty + 1) * ts) * cs + border;
    // The triangles whose boxes meet this tile.
    tileTris.clear();
    for (int i = 0; i < ntris; ++i) {
        const Vec3& a = g.verts[static_cast<size_t>(g.tris[static_cast<size_t>(i) * 3])];
        const Vec3& b = g.verts[static_cast<size_t>(g.tris[static_cast<size_t>(i) * 3 + 1])];
        const Vec3& c = g.verts[static_cast<size_t>(g.tris[static_cast<size_t>(i) * 3 + 2])];
        float x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
        float z0 = std::min({a.z, b.z, c.z}), z1 = std::max({a.z, b.z, c.z});
        if (x1 < tc.bmin[0] || x0 > tc.bmax[0] || z1 < tc.bmin[2] || z0 > tc.bmax[2]) continue;
        tileTris.insert(tileTris.end(),
                        {g.tris[static_cast<size_t>(i) * 3], g.tris[static_cast<size_t>(i) * 3 + 1],
                         g.tris[static_cast<size_t>(i) * 3 + 2]});
    }
    if (tileTris.empty()) return;
    const int nt = static_cast<int>(tileTris.size() / 3);
    RecastScratch r;
    r.solid = rcAllocHeightfield();
    r.chf = rcAllocCompactHeightfield();
    r.lset = rcAllocHeightfieldLayerSet();
    if (!r.solid || !r.chf || !r.lset) {
        out.error = "out of memory";
        return;
    }
    if (!rcCreateHeightfield(&ctx, *r.solid, tc.width, tc.height, tc.bmin, tc.bmax, tc.cs, tc.ch)) {
        out.error = "height field failed";
        return;
    }
    areas.assign(static_cast<size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, tc.walkableSlopeAngle, g.flat.data(), static_cast<int>(g.verts.size()),
                            tileTris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, g.flat.data(), static_cast<int>(g.verts.size()), tileTris.data(),
                              areas.data(), nt, *r.solid, tc.walkableClimb)) {
        out.error = "rasterising failed";
        return;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, tc.walkableClimb, *r.solid);
    rcFilterLedgeSpans(&ctx, tc.walkableHeight, tc.walkableClimb, *r.solid);
    rcFilterWalkableLowHeightSpans(&ctx, tc.walkableHeight, *r.solid);
    if (!rcBuildCompactHeightfield(&ctx, tc.walkableHeight, tc.walkableClimb, *r.solid, *r.chf) ||
        !rcErodeWalkableArea(&ctx, tc.walkableRadius, *r.chf) ||
        !rcBuildHeightfieldLayers(&ctx, *r.chf, tc.borderSize, tc.walkableHeight, *r.lset)) {
        out.error = "building tile " + std::to_string(tx) + "," + std::to_string(ty) + " failed";
        return;
    }
    for (int i = 0; i < std::min(r.lset->nlayers, job.layersPerTile); ++i) {
        const rcHeightfieldLayer& layer = r.lset->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        header.ty = ty;
        header.tlayer = i;
        std::memcpy(header.bmin, layer.bmin, sizeof(header.bmin));
        std::memcpy(header.bmax, layer.bmax, sizeof(header.bmax));
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        unsigned char* tile = nullptr;
        int tileSize = 0;
        const dtStatus st = dtBuildTileCacheLayer(job.compressor, &header, layer.heights, layer.areas,
                                                  layer.cons, &tile, &tileSize);
        if (dtStatusFailed(st)) {
            out.error = fmt::format("tile layer failed (status {:#x})", st);
            return;
        }
        out.layers.push_back({tile, tileSize});
    }
}

// Builds every tile's layers, on up to `workers` threads (the calling one among them). Tiles are
// handed out one at a time, so a slow tile holds up no other.
void buildTiles(const TileJob& job, std::vector<TileLayers>& tiles, int workers) {
    const int count = static_cast<int>(tiles.size());
    std::atomic<int> next{0};
    auto work = [&] {
        std::vector<int> tileTris;
        std::vector<unsigned char> areas;
        for (int i = next++; i < count; i = next++)
            buildTile(job, i % job.tw, i / job.tw, tiles[static_cast<size_t>(i)], tileTris, areas);
    };
    const int helpers = std::clamp(std::min(workers, count) - 1, 0, 7);
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(helpers));
    for (int i = 0; i < helpers; ++i) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
}

}  // namespace

int Backend::defaultBakeWorkers() {
    // A small pool: the bake is a few dozen tiles, and the machine has other work.
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

bool Backend::bake(NavMeshSurface& s) {
    SurfaceRec* rec = s.rec_;
    if (!rec) return false;
    auto t0 = std::chrono::steady_clock::now();
    // Agents leave the old mesh; they join the new one at the next step.
    for (auto& a : agents_)
        if (a->surface == rec) unbind(*a);
    for (auto& o : obstacles_) std::erase_if(o->refs, [rec](const auto& r) { return r.first == rec; });
    rec->data.reset();

    Log& log = engine().log();
    const std::string where = s.entity().path();
    Geometry g;
    if (!collect(s, g)) {
        log.error("navigation bake of \"{}\": no colliders to bake", where);
        return false;
    }
    const float cs = std::max(s.cellSize(), 0.01f), ch = std::max(s.cellHeight(), 0.01f);
    const int ts = std::clamp(s.tileSize(), 8, 255);
    rcConfig cfg{};
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = s.agentMaxSlope();
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight() / ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb() / ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius() / cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = static_cast<int>(s.minRegionArea() / (cs * cs));
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = ts;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = ts + cfg.borderSize * 2;
    cfg.height = ts + cfg.borderSize * 2;
    cfg.detailSampleDist = 6 * cs;
    cfg.detailSampleMaxError = ch;
    // Room above the highest triangle for the agent to stand on it. The grid starts a hair above
    // the lowest point: heights are rounded up to whole cells, and a floor whose top lies a whole
    // number of cells above that point would otherwise be lifted a full cell by rounding noise, so
    // agents would hover above it.
    Vec3 lo = g.lo + Vec3(0, ch * 0.01f, 0), hi = g.hi + Vec3(0, s.agentHeight(), 0);
    std::memcpy(cfg.bmin, fv(lo), sizeof(cfg.bmin));
    std::memcpy(cfg.bmax, fv(hi), sizeof(cfg.bmax));
    int gw = 0, gh = 0;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cs, &gw, &gh);
    const int tw = (gw + ts - 1) / ts, th = (gh + ts - 1) / ts;
    constexpr int kLayersPerTile = 4;

    auto data = std::make_unique<MeshData>();
    dtTileCacheParams tcp{};
    std::memcpy(tcp.orig, cfg.bmin, sizeof(tcp.orig));
    tcp.cs = cs;
    tcp.ch = ch;
    tcp.width = ts;
    tcp.height = ts;
    tcp.walkableHeight = s.agentHeight();
    tcp.walkableRadius = s.agentRadius();
    tcp.walkableClimb = s.agentMaxClimb();
    tcp.maxSimplificationError = cfg.maxSimplificationError;
    tcp.maxTiles = tw * th * kLayersPerTile;
    tcp.maxObstacles = 256;
    data->cache.reset(dtAllocTileCache());
    if (!data->cache) {
        log.error("navigation bake of \"{}\": out of memory", where);
        return false;
    }
    dtStatus st = data->cache->init(&tcp, &data->alloc, &data->compressor, &data->process);
    if (dtStatusFailed(st)) {
        log.error("navigation bake of \"{}\": tile cache init failed (status {:#x})", where, st);
        return false;
    }
    int tileBits = std::min(ilog2(nextPow2(tw * th * kLayersPerTile)), 14);
    int polyBits = 22 - tileBits;
    dtNavMeshParams np{};
    std::memcpy(np.orig, cfg.bmin, sizeof(np.orig));
    np.tileWidth = static_cast<float>(ts) * cs;
    np.tileHeight = static_cast<float>(ts) * cs;
    np.maxTiles = 1 << tileBits;
    np.maxPolys = 1 << polyBits;
    data->mesh.reset(dtAllocNavMesh());
    if (!data->mesh || dtStatusFailed(st = data->mesh->init(&np))) {
        log.error("navigation bake of \"{}\": mesh init failed (status {:#x})", where, st);
        return false;
    }

    // Each tile's height-field layers are built on their own (in parallel, by a few workers);
    // they join the tile cache in tile order here, so the result is the serial bake's, tile for
    // tile.
    TileJob job{g, cfg, cs, ts, tw, kLayersPerTile, &data->compressor};
    std::vector<TileLayers> tiles(static_cast<size_t>(tw * th));
    buildTiles(job, tiles, bakeWorkers_);
    // Layers the cache has not taken are ours to free when the bake stops early.
    auto dropFrom = [&](size_t first) {
        for (size_t k = first; k < tiles.size(); ++k)
            for (auto& layer : tiles[k].layers)
                if (layer.first) dtFree(layer.first);
    };
    for (size_t i = 0; i < tiles.size(); ++i) {
        TileLayers& t = tiles[i];
        if (!t.error.empty()) {
            dropFrom(i);
            log.error("navigation bake of \"{}\": {}", where, t.error);
            return false;
        }
        for (auto& layer : t.layers) {
            st = data->cache->addTile(layer.first, layer.second, DT_COMPRESSEDTILE_FREE_DATA, nullptr);
            if (dtStatusFailed(st)) {
                dropFrom(i);
                log.error("navigation bake of \"{}\": adding a tile failed (status {:#x})", where, st);
                return false;
            }
            layer.first = nullptr;  // the cache owns it now
        }
    }
    for (int ty = 0; ty < th; ++ty)
        for (int tx = 0; tx < tw; ++tx) {
            st = data->cache->buildNavMeshTilesAt(tx, ty, data->mesh.get());
            if (dtStatusFailed(st)) {
                log.error("navigation bake of \"{}\": building tile {},{} failed (status {:#x})", where, tx,
                          ty, st);
                return false;
            }
        }
    data->query.reset(dtAllocNavMeshQuery());
    if (!data->query || dtStatusFailed(st = data->query->init(data->mesh.get(), 2048))) {
        log.error("navigation bake of \"{}\": query init failed (status {:#x})", where, st);
        return false;
    }
    data->filter.setIncludeFlags(kWalkFlag);
    data->filter.setExcludeFlags(0);
    data->maxAgentRadius = std::max(s.agentRadius() * 2.0f, 1.0f);
    if (!initCrowd(*data, 32)) {
        log.error("navigation bake of \"{}\": crowd init failed", where);
        return false;
    }
    data->bounds = Bounds::fromMinMax(lo, hi);
    const dtNavMesh* cm = data->mesh.get();
    for (int i = 0; i < cm->getMaxTiles(); ++i)
        if (const dtMeshTile* tile = cm->getTile(i); tile && tile->header)
            data->polygons += tile->header->polyCount;
    rec->data = std::move(data);
    // Carving obstacles cut the new mesh too.
    for (auto& o : obstacles_)
        if (o->placed) {
            unplaceObstacle(*o);
            placeObstacle(*o);
        }
    settleTileCaches();
    s.lastBakeMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return true;
}

}  // namespace rs::nav_detail
