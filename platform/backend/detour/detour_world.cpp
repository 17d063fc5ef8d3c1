// Surfaces, agents, obstacles and queries on Detour and DetourCrowd.
#include <algorithm>
#include <cmath>

#include "platform/backend/detour/detour_backend.h"
#include "platform/core/engine.h"

namespace rs::nav_detail {

namespace {

// How far from a surface a point may be and still count as on it.
constexpr float kSearchHalfExtents[3] = {2.0f, 4.0f, 2.0f};
// Where a destination off the surface is looked for when nothing is near it: a target beside a
// floor (a helicopter circling a tower) gets the floor's nearest point, not a failure.
constexpr float kWideSearchHalfExtents[3] = {16.0f, 4.0f, 16.0f};

// Heading about the vertical axis in radians, taken from where the rotation sends +Z: facing +Z
// gives 0 and facing +X gives about 1.571. Pitch only changes the length of the horizontal part,
// so a tilted body still yields its heading.
float yawOf(const Quat& q) {
    Vec3 f = q * Vec3(0, 0, 1);
    return std::atan2(f.x, f.z);
}

}  // namespace

Backend::Backend(NavigationWorld& world) : world_(world) {}

// The records die with this backend, so each component's back pointer is nulled first. The
// component methods treat a null rec_ as not registered.
Backend::~Backend() {
    for (auto& a : agents_) a->agent->rec_ = nullptr;
    for (auto& o : obstacles_) o->obstacle->rec_ = nullptr;
    for (auto& s : surfaces_) s->surface->rec_ = nullptr;
}

Engine& Backend::engine() {
    return world_.engine();
}

// ---- surfaces -----------------------------------------------------------------------------------

void Backend::addSurface(NavMeshSurface& s) {
    if (s.rec_) return;
    auto rec = std::make_unique<SurfaceRec>();
    rec->surface = &s;
    // One counter numbers surfaces, agents and obstacles alike, so two records of different kinds
    // never share a serial.
    rec->serial = ++serial_;
    s.rec_ = rec.get();
    surfaces_.push_back(std::move(rec));
}

// Disabling a surface keeps its record and baked mesh and only takes its agents off. They stay
// registered, and update tries to bind them again on each step, to this surface or another within
// reach.
void Backend::setSurfaceLive(NavMeshSurface& s, bool live) {
    SurfaceRec* rec = s.rec_;
    if (!rec || rec->live == live) return;
    rec->live = live;
    if (!live)
        for (auto& a : agents_)
            if (a->surface == rec) unbind(*a);
}

// Order matters here: unbind reaches the crowd through s.data, so agents must leave before the
// data is freed. Obstacle refs belong to this surface's tile cache and mean nothing once it is
// gone, so they are dropped without a removal request. The record itself stays registered, with no
// mesh.
void Backend::clearSurface(SurfaceRec& s) {
    for (auto& a : agents_)
        if (a->surface == &s) unbind(*a);
    for (auto& o : obstacles_) std::erase_if(o->refs, [&s](const auto& r) { return r.first == &s; });
    s.data.reset();
}

void Backend::removeSurface(NavMeshSurface& s) {
    SurfaceRec* rec = s.rec_;
    if (!rec) return;
    clearSurface(*rec);
    s.rec_ = nullptr;
    std::erase_if(surfaces_, [rec](const std::unique_ptr<SurfaceRec>& p) { return p.get() == rec; });
}

// Asks each live, baked surface for its closest point within the box p ± ext and keeps the one at
// the shortest straight distance; on a tie the earlier surface wins. The out parameters may be
// null and are left untouched when nothing is found.
SurfaceRec* Backend::nearestSurface(const Vec3& p, const float* ext, dtPolyRef* refOut, Vec3* onMesh) const {
    SurfaceRec* best = nullptr;
    float bestD = 0;
    for (const auto& s : surfaces_) {
        if (!s->live || !s->data) continue;
        dtPolyRef ref = 0;
        float pt[3];
        dtStatus st = s->data->query->findNearestPoly(fv(p), ext, &s->data->filter, &ref, pt);
        // Detour reports success with a zero ref when no polygon lies in the box, so the status
        // alone does not tell a hit.
        if (dtStatusFailed(st) || !ref) continue;
        float d = glm::length(tv(pt) - p);
        if (!best || d < bestD) {
            best = s.get();
            bestD = d;
            if (refOut) *refOut = ref;
            if (onMesh) *onMesh = tv(pt);
        }
    }
    return best;
}

// ---- crowds -------------------------------------------------------------------------------------

bool Backend::initCrowd(MeshData& m, int capacity) {
    // Frees whatever crowd was there, so agents must be unbound before this is called; growCrowd
    // does that first.
    m.crowd.reset(dtAllocCrowd());
    if (!m.crowd || !m.crowd->init(capacity, m.maxAgentRadius, m.mesh.get())) {
        m.crowd.reset();
        return false;
    }
    m.crowdCapacity = capacity;
    // Indexed by crowd slot: entry i is the record bound to crowd agent i, or null. Its length
    // must match the crowd's capacity, because bind writes at whatever index addAgent returns.
    m.agents.assign(static_cast<size_t>(capacity), nullptr);
    // Four avoidance qualities, low to high, as the library's own demo sets them up.
    const unsigned char divs[4] = {5, 5, 7, 7};
    const unsigned char rings[4] = {2, 2, 2, 3};
    const unsigned char depth[4] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        // Each setup starts from a copy of setup 0. The first pass has already changed setup 0 by
        // then, but only in the four fields that are overwritten again below, so the rest still
        // carries the library's defaults.
        dtObstacleAvoidanceParams p = *m.crowd->getObstacleAvoidanceParams(0);
        p.velBias = 0.5f;
        p.adaptiveDivs = divs[i];
        p.adaptiveRings = rings[i];
        p.adaptiveDepth = depth[i];
        m.crowd->setObstacleAvoidanceParams(i, &p);
    }
    return true;
}

// Doubles the capacity (64 becomes 128) by unbinding everyone, replacing the crowd and binding
// them again. Agents get new slots, start from zero velocity and have their destinations planned
// afresh by bind. Any dtCrowdAgent pointer or index held across this call is stale.
bool Backend::growCrowd(SurfaceRec& s) {
    MeshData& m = *s.data;
    // The library's crowd has a fixed size: a bigger one takes the agents over.
    std::vector<AgentRec*> moving;
    // Collected into a separate list because unbind nulls the entries of m.agents, and initCrowd
    // then reassigns the whole vector.
    for (AgentRec* a : m.agents)
        if (a) moving.push_back(a);
    for (AgentRec* a : moving) unbind(*a);
    if (!initCrowd(m, m.crowdCapacity * 2)) return false;
    for (AgentRec* a : moving) bind(*a);
    return true;
}

// Translates the component's settings into crowd parameters, with floors so that a zero or
// negative radius, height, speed or acceleration never reaches the library. The ranges scale with
// the radius: 0.5 gives a collision range of 6 and a path optimization range of 15.
dtCrowdAgentParams Backend::paramsOf(const NavMeshAgent& a) const {
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius(), 0.01f);
    p.height = std::max(a.height(), 0.01f);
    p.maxAcceleration = std::max(a.acceleration(), 0.0f);
    // Stopping is done through the speed limit alone, so a stopped agent keeps its destination and
    // corridor and can go on without planning again.
    p.maxSpeed = a.isStopped() ? 0.0f : std::max(a.speed(), 0.0f);
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (a.obstacleAvoidance() > 0) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    // Settings 1 to 4 map to the setups 0 to 3 made in initCrowd. Setting 0 also clamps to setup
    // 0, but the avoidance flag is off then, so the setup is not used.
    p.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(a.obstacleAvoidance() - 1, 0, 3));
    p.queryFilterType = 0;
    return p;
}

// Null means the agent is not bound at the moment, which is an ordinary state, so callers have to
// check. The pointer leads into the crowd's own storage and must not outlive an unbind or a crowd
// growth.
const dtCrowdAgent* Backend::crowdAgent(const AgentRec& a) const {
    if (!a.surface || a.index < 0 || !a.surface->data) return nullptr;
    return a.surface->data->crowd->getAgent(a.index);
}

dtCrowdAgent* Backend::crowdAgent(AgentRec& a) {
    if (!a.surface || a.index < 0 || !a.surface->data) return nullptr;
    return a.surface->data->crowd->getEditableAgent(a.index);
}

// Puts the agent on the nearest live surface and gives it a crowd slot. Returns true at once if it
// is already bound. On failure the record stays unbound with its destination kept, and update
// tries again on the next step.
bool Backend::bind(AgentRec& a) {
    if (a.surface) return true;
    NavMeshAgent& agent = *a.agent;
    // The transform sits baseOffset above the mesh, so the offset comes off before searching;
    // writeAgent adds it back.
    Vec3 pos = agent.transform().position() - Vec3(0, agent.baseOffset(), 0);
    // Large agents search further than the fixed box: a radius of 0.5 keeps the half extent of 2,
    // while a radius of 3 widens it to 6.
    float ext[3] = {std::max(agent.radius() * 2, kSearchHalfExtents[0]),
                    std::max(agent.height(), kSearchHalfExtents[1]),
                    std::max(agent.radius() * 2, kSearchHalfExtents[2])};
    dtPolyRef ref = 0;
    Vec3 onMesh;
    SurfaceRec* s = nearestSurface(pos, ext, &ref, &onMesh);
    if (!s) return false;
    MeshData& m = *s->data;
    dtCrowdAgentParams params = paramsOf(agent);
    int idx = m.crowd->addAgent(fv(onMesh), &params);
    // A negative index means that every slot is taken. Growing rebinds the other agents but not
    // this one, which holds no slot yet, so the add is repeated for it.
    if (idx < 0) {
        if (!growCrowd(*s)) return false;
        idx = m.crowd->addAgent(fv(onMesh), &params);
        if (idx < 0) return false;
    }
    a.surface = s;
    a.index = idx;
    m.agents[static_cast<size_t>(idx)] = &a;
    // The parameters were just passed to addAgent, so there is nothing left to push in update.
    a.paramsDirty = false;
    a.pathDirty = true;
    // Cleared until writeAgent next sets the position. Otherwise update would compare the
    // transform with a position written before this binding and take the difference for a move by
    // hand.
    a.wrote = false;
    // A destination set while off the mesh, or carried over from an earlier binding, is planned
    // now that there is a corridor to start from.
    if (a.hasTarget) {
        Vec3 target = a.target;
        a.hasTarget = false;
        setDestination(a, target);
    }
    return true;
}

// Frees the crowd slot but leaves hasTarget and target alone, which is what lets a later bind
// resume the journey.
void Backend::unbind(AgentRec& a) {
    if (!a.surface) return;
    if (a.surface->data && a.index >= 0) {
        a.surface->data->crowd->removeAgent(a.index);
        a.surface->data->agents[static_cast<size_t>(a.index)] = nullptr;
    }
    a.surface = nullptr;
    a.index = -1;
    a.pathDirty = true;
}

void Backend::addAgent(NavMeshAgent& agent) {
    if (agent.rec_) return;
    auto rec = std::make_unique<AgentRec>();
    rec->agent = &agent;
    rec->serial = ++serial_;
    agent.rec_ = rec.get();
    agents_.push_back(std::move(rec));
    // The result is not needed: an agent with no surface in reach stays registered, and update
    // keeps trying to bind it.
    bind(*agent.rec_);
}

void Backend::removeAgent(NavMeshAgent& agent) {
    AgentRec* a = agent.rec_;
    if (!a) return;
    // Must come before the record is erased, since the surface's slot table points at it.
    unbind(*a);
    agent.rec_ = nullptr;
    std::erase_if(agents_, [a](const std::unique_ptr<AgentRec>& p) { return p.get() == a; });
}

// Snaps a destination to the mesh, first in the narrow box and then in the wide one. far tells the
// caller that only the wide search hit, which both callers turn into a partial path. With a floor
// ending at x = 10, a target at x = 18 misses the half extent of 2 but is found within 16.
bool Backend::nearestEnd(MeshData& m, const Vec3& to, dtPolyRef& ref, float* end, bool& far) {
    ref = 0;
    far = false;
    if (dtStatusSucceed(m.query->findNearestPoly(fv(to), kSearchHalfExtents, &m.filter, &ref, end)) && ref)
        return true;
    ref = 0;
    far = true;
    return dtStatusSucceed(m.query->findNearestPoly(fv(to), kWideSearchHalfExtents, &m.filter, &ref, end)) &&
           ref;
}

// One-off query that touches no agent. The output is cleared and marked Invalid first, so every
// failing return leaves it that way. It works in polys_ and straight_, buffers shared with
// setDestination and refreshPath, so their contents last only until the next query.
bool Backend::findPath(MeshData& m, const Vec3& from, const Vec3& to, NavMeshPath& path) {
    path.corners.clear();
    path.status = NavPathStatus::Invalid;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (dtStatusFailed(m.query->findNearestPoly(fv(from), kSearchHalfExtents, &m.filter, &startRef, start)) ||
        !startRef)
        return false;
    bool far = false;
    if (!nearestEnd(m, to, endRef, end, far)) return false;
    int n = 0;
    dtStatus st = m.query->findPath(startRef, endRef, start, end, &m.filter, polys_, &n, kMaxPathPolys);
    if (dtStatusFailed(st) || n == 0) return false;
    // When the end polygon cannot be reached, Detour returns the route to the polygon closest to
    // it, so a last polygon other than endRef marks a partial path. True is still returned in that
    // case; callers tell the two apart by path.status.
    bool partial = far || polys_[n - 1] != endRef || dtStatusDetail(st, DT_PARTIAL_RESULT);
    // The corridor stops short of the wanted end, so the end is pulled onto its last polygon. The
    // straight path needs an end point that lies inside the corridor.
    if (polys_[n - 1] != endRef &&
        dtStatusFailed(m.query->closestPointOnPoly(polys_[n - 1], end, end, nullptr)))
        return false;
    int ns = 0;
    st = m.query->findStraightPath(start, end, polys_, n, straight_, nullptr, nullptr, &ns, kMaxPathPolys, 0);
    if (dtStatusFailed(st) || ns == 0) return false;
    for (int i = 0; i < ns; ++i) path.corners.push_back(tv(straight_ + i * 3));
    path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return true;
}

// Plans from the agent's current corridor to the target and installs the result in the crowd
// agent. Nothing in the agent or its record changes until all queries have succeeded, so a failure
// leaves the previous path running. False also comes back for an unbound agent, although its
// target is stored.
bool Backend::setDestination(AgentRec& a, const Vec3& target) {
    dtCrowdAgent* ag = crowdAgent(a);
    if (!ag) {
        // Kept for when the agent reaches a surface.
        a.target = target;
        a.hasTarget = true;
        return false;
    }
    // Asked again for the same point (a state machine does, every frame): keep the path.
    if (a.hasTarget && target == a.target && ag->targetState == DT_CROWDAGENT_TARGET_VALID) return true;
    MeshData& m = *a.surface->data;
    // The start is the polygon the crowd already has the agent on, not a new search, so the new
    // corridor joins up with ag->npos.
    dtPolyRef startRef = ag->corridor.getFirstPoly();
    if (!startRef) return false;
    dtPolyRef endRef = 0;
    float end[3];
    bool far = false;
    if (!nearestEnd(m, target, endRef, end, far)) return false;
    int n = 0;
    dtStatus st = m.query->findPath(startRef, endRef, ag->npos, end, &m.filter, polys_, &n, kMaxPathPolys);
    if (dtStatusFailed(st) || n == 0) return false;
    bool partial = far || polys_[n - 1] != endRef;
    if (partial && dtStatusFailed(m.query->closestPointOnPoly(polys_[n - 1], end, end, nullptr)))
        return false;
    // The crowd would plan this over several updates; we hand it the finished path, so the
    // agent's remaining distance and path are right at once.
    ag->corridor.setCorridor(end, polys_, n);
    // Invalidates the cached nearby walls, so the crowd collects them again for the new corridor.
    ag->boundary.reset();
    ag->partial = partial;
    ag->targetRef = polys_[n - 1];
    dtVcopy(ag->targetPos, end);
    // VALID with no queued path request and no replan pending is the state the crowd reaches after
    // its own planning, so its next update simply follows the corridor.
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0;
    a.target = target;
    a.targetOnMesh = tv(end);
    a.hasTarget = true;
    a.partial = partial;
    a.pathDirty = true;
    return true;
}

// hasTarget is cleared even for an unbound agent, so a stored destination does not come back when
// it binds. For a bound one the corridor also shrinks to the polygon it stands on.
void Backend::resetPath(AgentRec& a) {
    a.hasTarget = false;
    a.partial = false;
    a.pathDirty = true;
    if (dtCrowdAgent* ag = crowdAgent(a)) {
        a.surface->data->crowd->resetMoveTarget(a.index);
        ag->corridor.reset(ag->corridor.getFirstPoly(), ag->npos);
    }
}

// Moves by leaving the crowd and binding again at the new place, which may be on another surface.
// pos is at mesh level, hence the added base offset. If no surface is near, the transform has
// still moved, false is returned and the destination waits for a later bind.
bool Backend::warp(AgentRec& a, const Vec3& pos) {
    bool had = a.hasTarget;
    Vec3 target = a.target;
    unbind(a);
    a.agent->transform().setPosition(pos + Vec3(0, a.agent->baseOffset(), 0));
    a.hasTarget = had;
    a.target = target;
    return bind(a);
}

// Computes corners and remaining distance on demand, so agents whose path nobody reads cost no
// query. Whatever moves the agent or changes its corridor must set pathDirty, or readers get stale
// values. An early return leaves an Invalid path with a remaining distance of 0.
void Backend::refreshPath(const AgentRec& a) const {
    if (!a.pathDirty) return;
    a.pathDirty = false;
    a.path.corners.clear();
    a.path.status = NavPathStatus::Invalid;
    a.remaining = 0;
    const dtCrowdAgent* ag = crowdAgent(a);
    if (!ag || !a.hasTarget || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;
    MeshData& m = *a.surface->data;
    const int n = ag->corridor.getPathCount();
    if (n == 0) return;
    int ns = 0;
    // The scratch buffer is a member, so even this const method overwrites it.
    auto* self = const_cast<Backend*>(this);
    dtStatus st = m.query->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(), n,
                                            self->straight_, nullptr, nullptr, &ns, kMaxPathPolys, 0);
    if (dtStatusFailed(st) || ns == 0) return;
    for (int i = 0; i < ns; ++i) a.path.corners.push_back(tv(straight_ + i * 3));
    a.path.status = a.partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    a.remaining = a.path.length();
}

// ---- obstacles ----------------------------------------------------------------------------------

void Backend::addObstacle(NavMeshObstacle& o) {
    if (o.rec_) return;
    auto rec = std::make_unique<ObstacleRec>();
    rec->obstacle = &o;
    rec->serial = ++serial_;
    o.rec_ = rec.get();
    obstacles_.push_back(std::move(rec));
    if (o.carving()) placeObstacle(*o.rec_);
}

void Backend::removeObstacle(NavMeshObstacle& o) {
    ObstacleRec* r = o.rec_;
    if (!r) return;
    unplaceObstacle(*r);
    o.rec_ = nullptr;
    std::erase_if(obstacles_, [r](const std::unique_ptr<ObstacleRec>& p) { return p.get() == r; });
}

// Carving cannot be edited in place, so the old shape is taken out and, if the obstacle still
// carves, a new one is queued with the current values.
void Backend::obstacleChanged(NavMeshObstacle& o) {
    if (!o.rec_) return;
    unplaceObstacle(*o.rec_);
    if (o.carving()) placeObstacle(*o.rec_);
}

// Queues the obstacle's shape in the tile cache of each baked surface and keeps the refs for
// removal. The mesh itself changes only when settleTileCaches processes the requests.
void Backend::placeObstacle(ObstacleRec& r) {
    NavMeshObstacle& o = *r.obstacle;
    const Transform& t = o.transform();
    // Sizes use the absolute scale, since a mirrored object would otherwise get negative extents.
    // The centre below keeps the signed scale, because mirroring really does move it to the other
    // side.
    Vec3 s = glm::abs(t.lossyScale());
    r.pos = t.position();
    r.yaw = yawOf(t.rotation());
    // Set along with the recorded pose and before any surface is tried, so update watches this
    // obstacle for movement whatever the caches answer.
    r.placed = true;
    Vec3 c = t.position() + t.rotation() * (o.center() * t.lossyScale());
    for (auto& sp : surfaces_) {
        SurfaceRec& s2 = *sp;
        // Disabled surfaces with a mesh are carved too, so their mesh matches the obstacles when
        // they come back.
        if (!s2.data) continue;
        dtObstacleRef ref = 0;
        dtStatus st;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (o.shape() == NavMeshObstacle::kBox) {
                // The cache wants half extents: a size of (2, 1, 4) at scale (1, 2, 1) gives (1,
                // 1, 2). Only the yaw is passed on, so a tilted box carves as if upright.
                Vec3 he = o.size() * 0.5f * s;
                st = s2.data->cache->addBoxObstacle(fv(c), fv(he), r.yaw, &ref);
            } else {
                float rad = o.radius() * std::max(s.x, s.z);
                float h = o.height() * s.y;
                // The cache places a cylinder by the centre of its bottom, while c is the middle.
                // At height 2 and scale 1 the base lies 1 below c.
                Vec3 base = c - Vec3(0, h * 0.5f, 0);
                st = s2.data->cache->addObstacle(fv(base), rad, h, &ref);
            }
            if (!dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) break;
            // The cache's request queue is full: let it work through it, then try again.
            bool upToDate = false;
            s2.data->cache->update(0, s2.data->mesh.get(), &upToDate);
        }
        if (dtStatusFailed(st)) {
            engine().log().error("navigation obstacle \"{}\" could not carve (status {:#x})",
                                 o.entity().path(), st);
            continue;
        }
        r.refs.push_back({&s2, ref});
        cachesDirty_ = true;
    }
}

// Queues removal from each cache that holds this obstacle. A full request queue gets one update to
// drain and then a second try, as when placing.
void Backend::unplaceObstacle(ObstacleRec& r) {
    for (auto& [s, ref] : r.refs) {
        if (!s->data) continue;
        dtStatus st = s->data->cache->removeObstacle(ref);
        if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
            bool upToDate = false;
            s->data->cache->update(0, s->data->mesh.get(), &upToDate);
            st = s->data->cache->removeObstacle(ref);
        }
        if (dtStatusFailed(st))
            engine().log().error("navigation obstacle \"{}\" could not be removed (status {:#x})",
                                 r.obstacle->entity().path(), st);
        cachesDirty_ = true;
    }
    r.refs.clear();
    r.placed = false;
}

// Applies the queued carving to the meshes. Does nothing unless a place or remove has marked the
// caches dirty, so calling it on every step is cheap.
void Backend::settleTileCaches() {
    if (!cachesDirty_) return;
    cachesDirty_ = false;
    for (auto& s : surfaces_) {
        if (!s->data) continue;
        bool upToDate = false;
        // One cache update rebuilds at most one tile, and an obstacle can touch several, so it
        // repeats until the cache reports it is up to date, within a fixed limit.
        for (int i = 0; i < 64 && !upToDate; ++i) {
            dtStatus st = s->data->cache->update(0, s->data->mesh.get(), &upToDate);
            if (dtStatusFailed(st)) {
                engine().log().error("navigation carving of \"{}\" failed (status {:#x})",
                                     s->surface->entity().path(), st);
                break;
            }
        }
        // Carving splits and removes polygons, so the count is taken again from the tiles in use;
        // slots without a header are empty.
        s->data->polygons = 0;
        const dtNavMesh* cm = s->data->mesh.get();
        for (int i = 0; i < cm->getMaxTiles(); ++i)
            if (const dtMeshTile* tile = cm->getTile(i); tile && tile->header)
                s->data->polygons += tile->header->polyCount;
    }
    for (auto& a : agents_) a->pathDirty = true;
}

// ---- the step -----------------------------------------------------------------------------------

void Backend::writeAgent(AgentRec& a, float dt) {
    dtCrowdAgent* ag = crowdAgent(a);
    NavMeshAgent& agent = *a.agent;
    if (!ag) return;
    Transform& t = agent.transform();
    if (agent.updatePosition()) {
        Vec3 p = tv(ag->npos) + Vec3(0, agent.baseOffset(), 0);
        t.setPosition(p);
        // Read back from the transform instead of keeping p, because update compares against what
        // the transform reports. A rounding difference would otherwise look like a move by hand.
        a.written = t.position();
        a.wrote = true;
    }
    if (agent.updateRotation() && dt > 0) {
        Vec3 v = tv(ag->vel);
        // While an overriding velocity (root motion) moves it, the body still turns toward its
        // path, as under its own steering; otherwise it would only ever face where it already
        // goes. Held still by a zero override, it keeps its facing.
        if (a.overrideUsed && a.hasTarget && ag->ncorners > 0 && v.x * v.x + v.z * v.z > 0.01f)
            v = tv(ag->cornerVerts) - tv(ag->npos);
        // Below a speed of 0.1 the direction is mostly noise, so the agent keeps its facing.
        if (v.x * v.x + v.z * v.z > 0.01f) {
            float want = std::atan2(v.x, v.z) * math::kRadToDeg;
            float have = yawOf(t.rotation()) * math::kRadToDeg;
            // Takes the short way round. From 170 to -170 degrees the raw difference is -340 and
            // the remainder is 20; at 120 degrees a second and dt 0.05 the step is limited to 6,
            // giving 176.
            float diff = std::remainder(want - have, 360.0f);
            float stepMax = agent.angularSpeed() * dt;
            float yaw = have + std::clamp(diff, -stepMax, stepMax);
            t.setRotation(math::angleAxis(yaw, Vec3(0, 1, 0)));
        }
    }
}

void Backend::beginFrame() {
    // An override set during a frame holds for every step of the next frame that has steps, so
    // root motion moves an agent the same at 20 frames a second (several steps a frame) as at 144
    // (a step every few frames).
    for (auto& a : agents_)
        if (a->overrideUsed) a->hasOverride = a->overrideUsed = false;
}

// One simulation step, in a fixed order: carving is settled first so that agents move on the
// current mesh, then agents are bound and their parameters pushed, then the crowds run, and last
// come overrides, stopping distance and transforms.
void Backend::update(float dt) {
    ++steps_;
    // Obstacles that moved past their threshold carve again.
    for (auto& o : obstacles_) {
        if (!o->placed) continue;
        const Transform& t = o->obstacle->transform();
        // The angle difference is wrapped to half a turn either way, so headings of 3.14 and -3.14
        // count as nearly equal and do not trigger a new carve.
        if (glm::length(t.position() - o->pos) > o->obstacle->moveThreshold() ||
            std::fabs(std::remainder(yawOf(t.rotation()) - o->yaw, 6.2831853f)) > 0.01f) {
            unplaceObstacle(*o);
            placeObstacle(*o);
        }
    }
    settleTileCaches();

    for (auto& ap : agents_) {
        AgentRec& a = *ap;
        if (!a.surface && !bind(a)) continue;
        dtCrowdAgent* ag = crowdAgent(a);
        NavMeshAgent& agent = *a.agent;
        // An entity moved by hand takes its agent along.
        if (a.wrote && agent.updatePosition() &&
            glm::length(agent.transform().position() - a.written) > 1e-4f) {
            // Warping rebinds, so the old crowd pointer is stale and has to be fetched again. It
            // is null if the new place has no surface, and the agent then sits out this step.
            warp(a, agent.transform().position() - Vec3(0, agent.baseOffset(), 0));
            ag = crowdAgent(a);
            if (!ag) continue;
        }
        if (a.paramsDirty || a.hasOverride) {
            dtCrowdAgentParams p = paramsOf(agent);
            // An overriding velocity moves the agent on its own after the crowd's update, so the
            // crowd's steering and avoidance for it would be thrown away: skip them.
            if (a.hasOverride) {
                p.maxSpeed = 0;
                p.updateFlags &=
                    static_cast<unsigned char>(~(DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION));
            }
            a.surface->data->crowd->updateAgentParameters(a.index, &p);
            a.paramsDirty = a.hasOverride;  // restore the speed once the override ends
        }
        // Taken before the crowd moves anyone: overrides start from it, and the stopping check
        // puts the agent back on it.
        a.prevPos = tv(ag->npos);
    }
    // Agents an override moves sit out the crowd's update: their steering, avoidance and
    // collision handling would all be thrown away (a floor of soldiers on root motion would pay
    // for it every step). They move along their corridor below instead; the others do not steer
    // around them meanwhile.
    for (auto& ap : agents_)
        if (ap->hasOverride)
            if (dtCrowdAgent* ag = crowdAgent(*ap)) ag->active = false;
    for (auto& s : surfaces_)
        if (s->data && s->live) s->data->crowd->update(dt, nullptr);
    for (auto& ap : agents_) {
        AgentRec& a = *ap;
        dtCrowdAgent* ag = crowdAgent(a);
        if (!ag) continue;
        MeshData& m = *a.surface->data;
        if (a.hasOverride) {
            // Must be restored before an agent is added: the crowd hands out the first slot that
            // is not active, so this one would be given to someone else.
            ag->active = true;
            a.overrideUsed = true;
            // With a velocity of 2 along x and dt 0.05 this asks for a move of 0.1. movePosition
            // keeps the result on the mesh, sliding along its edges, so the agent may travel less.
            Vec3 want = a.prevPos + a.overrideVelocity * dt;
            if (ag->corridor.movePosition(fv(want), m.query.get(), &m.filter))
                dtVcopy(ag->npos, ag->corridor.getPos());
            Vec3 v = a.overrideVelocity;
            dtVcopy(ag->vel, fv(v));
            // The next corner of the path, which the body turns toward.
            ag->ncorners = a.hasTarget
                               ? ag->corridor.findCorners(ag->cornerVerts, ag->cornerFlags, ag->cornerPolys,
                                                          DT_CROWDAGENT_MAX_CORNERS, m.query.get(), &m.filter)
                               : 0;
        }
        a.pathDirty = true;
        if (a.hasTarget && a.agent->stoppingDistance() > 0) {
            // Measured after this step's move, which is why pathDirty is set just above. With a
            // stopping distance of 2, an agent that went from 2.1 to 1.9 is put back at 2.1 with
            // zero velocity.
            refreshPath(a);
            if (a.remaining <= a.agent->stoppingDistance()) {
                // Close enough: stay where the step began.
                ag->corridor.movePosition(fv(a.prevPos), m.query.get(), &m.filter);
                dtVcopy(ag->npos, ag->corridor.getPos());
                dtVset(ag->vel, 0, 0, 0);
                a.pathDirty = true;
            }
        }
        writeAgent(a, dt);
    }
}

// Surfaces count only when they hold a mesh, whereas all registered agents count, with those bound
// to a surface counted separately.
NavigationStats Backend::stats() const {
    NavigationStats s;
    for (const auto& r : surfaces_) s.surfaces += r->data ? 1 : 0;
    s.agents = static_cast<int>(agents_.size());
    for (const auto& a : agents_) s.agentsOnMesh += a->surface ? 1 : 0;
    for (const auto& o : obstacles_) s.carvingObstacles += o->placed ? 1 : 0;
    s.steps = steps_;
    return s;
}

}  // namespace rs::nav_detail

// ---- the public API -------------------------------------------------------------------------------

namespace rs {

using namespace nav_detail;

NavigationWorld::NavigationWorld(Engine& engine)
    : engine_(engine), backend_(std::make_unique<Backend>(*this)) {}
NavigationWorld::~NavigationWorld() = default;

void NavigationWorld::onInput(Engine&) {
    backend_->beginFrame();
}

void NavigationWorld::update(float dt) {
    backend_->update(dt);
}

bool NavigationWorld::calculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path,
                                    const NavMeshSurface* surface) {
    // A given surface is used as it is, even when another lies closer to the start; otherwise the
    // one nearest to from is chosen.
    SurfaceRec* s =
        surface ? surface->rec_ : backend_->nearestSurface(from, kSearchHalfExtents, nullptr, nullptr);
    if (!s || !s->data || !s->live) {
        path.clear();
        return false;
    }
    return backend_->findPath(*s->data, from, to, path);
}

bool NavigationWorld::samplePosition(const Vec3& p, NavMeshHit& hit, float maxDistance) {
    hit = NavMeshHit{};
    float ext[3] = {maxDistance, maxDistance, maxDistance};
    Vec3 onMesh;
    if (!backend_->nearestSurface(p, ext, nullptr, &onMesh)) return false;
    float d = glm::length(onMesh - p);
    // The search region is a box, so its corners lie beyond maxDistance: with a limit of 1, a
    // point off by 0.9 along both x and z is about 1.27 away and is rejected here.
    if (d > maxDistance) return false;
    hit.position = onMesh;
    hit.distance = d;
    hit.hit = true;
    return true;
}

NavMeshSurface* NavigationWorld::surfaceNear(const Vec3& p) const {
    SurfaceRec* s = backend_->nearestSurface(p, kSearchHalfExtents, nullptr, nullptr);
    return s ? s->surface : nullptr;
}

NavigationStats NavigationWorld::stats() const {
    return backend_->stats();
}

// NavMeshSurface

void NavMeshSurface::onEnable() {
    world_ = NavigationWorld::of(engine());
    if (!world_) return;
    world_->backend().addSurface(*this);
    world_->backend().setSurfaceLive(*this, true);
}
// The record and its baked mesh survive disabling, so enabling again needs no new bake. Only
// destruction removes them.
void NavMeshSurface::onDisable() {
    if (world_) world_->backend().setSurfaceLive(*this, false);
}
void NavMeshSurface::onDestroy() {
    if (world_) world_->backend().removeSurface(*this);
}
bool NavMeshSurface::bake() {
    if (!world_ || !rec_) {
        // Surfaces join the world when enabled; one that never was cannot hold a mesh.
        engine().log().error("navigation bake of \"{}\": the surface is not active and enabled",
                             entity().path());
        return false;
    }
    return world_->backend().bake(*this);
}
// Drops the mesh but keeps the surface registered, so it can be baked again.
void NavMeshSurface::clear() {
    if (rec_ && world_) world_->backend().clearSurface(*rec_);
}
bool NavMeshSurface::baked() const {
    return rec_ && rec_->data;
}
Bounds NavMeshSurface::bounds() const {
    return baked() ? rec_->data->bounds : Bounds{};
}
int NavMeshSurface::polygonCount() const {
    return baked() ? rec_->data->polygons : 0;
}

// NavMeshAgent

void NavMeshAgent::onEnable() {
    world_ = NavigationWorld::of(engine());
    if (world_) world_->backend().addAgent(*this);
}
// Unlike a surface, an agent loses its record when disabled, and its destination goes with it.
void NavMeshAgent::onDisable() {
    if (world_) world_->backend().removeAgent(*this);
}
// Only marks the record. The new values reach the crowd in the next update, so several setters in
// a row cost one push.
void NavMeshAgent::paramsChanged() {
    if (rec_) rec_->paramsDirty = true;
}
void NavMeshAgent::setSpeed(float s) {
    speed_ = s;
    paramsChanged();
}
void NavMeshAgent::setAcceleration(float a) {
    acceleration_ = a;
    paramsChanged();
}
void NavMeshAgent::setRadius(float r) {
    radius_ = r;
    paramsChanged();
}
void NavMeshAgent::setHeight(float h) {
    height_ = h;
    paramsChanged();
}
// 0 turns avoidance off, and 1 to 4 pick a quality from low to high.
void NavMeshAgent::setObstacleAvoidance(int q) {
    obstacleAvoidance_ = std::clamp(q, 0, 4);
    paramsChanged();
}
bool NavMeshAgent::setDestination(const Vec3& target) {
    if (!rec_ || !world_) return false;
    return world_->backend().setDestination(*rec_, target);
}
// With a planned path this is the point on the mesh that the path leads to, which can differ from
// the target that was asked for.
Vec3 NavMeshAgent::destination() const {
    if (!rec_ || !rec_->hasTarget) return transform().position();
    return rec_->targetOnMesh;
}
void NavMeshAgent::resetPath() {
    if (rec_ && world_) world_->backend().resetPath(*rec_);
}
bool NavMeshAgent::hasPath() const {
    return rec_ && rec_->hasTarget && rec_->surface;
}
bool NavMeshAgent::isPathPartial() const {
    return rec_ && rec_->hasTarget && rec_->partial;
}
float NavMeshAgent::remainingDistance() const {
    if (!rec_ || !world_) return 0;
    world_->backend().refreshPath(*rec_);
    return rec_->remaining;
}
// The reference leads into the agent's record, so a later refresh changes what it shows and
// removing the agent ends it. Copy the path to keep it.
const NavMeshPath& NavMeshAgent::path() const {
    static const NavMeshPath none;  // read-only, never changed
    if (!rec_ || !world_) return none;
    world_->backend().refreshPath(*rec_);
    return rec_->path;
}
Vec3 NavMeshAgent::steeringTarget() const {
    const NavMeshPath& p = path();
    // Corner 0 is the agent's own position, so the next point to walk to is corner 1.
    if (p.corners.size() >= 2) return p.corners[1];
    return p.corners.empty() ? transform().position() : p.corners[0];
}
// Plans from where the agent stands without changing its own path or destination.
bool NavMeshAgent::calculatePath(const Vec3& target, NavMeshPath& out) const {
    out.clear();
    if (!rec_ || !rec_->surface || !world_) return false;
    return world_->backend().findPath(*rec_->surface->data, nextPosition(), target, out);
}
Vec3 NavMeshAgent::velocity() const {
    if (!rec_ || !world_) return Vec3(0);
    if (rec_->hasOverride) return rec_->overrideVelocity;
    const dtCrowdAgent* ag = world_->backend().crowdAgent(*rec_);
    return ag ? tv(ag->vel) : Vec3(0);
}
void NavMeshAgent::setVelocity(const Vec3& v) {
    if (!rec_) return;
    rec_->hasOverride = true;
    // Marking the new value unused keeps beginFrame from dropping it before a step has applied it,
    // even if the previous override was already used.
    rec_->overrideUsed = false;
    rec_->overrideVelocity = v;
}
Vec3 NavMeshAgent::desiredVelocity() const {
    if (!rec_ || !world_) return Vec3(0);
    const dtCrowdAgent* ag = world_->backend().crowdAgent(*rec_);
    return ag ? tv(ag->dvel) : Vec3(0);
}
bool NavMeshAgent::isOnNavMesh() const {
    return rec_ && rec_->surface;
}
bool NavMeshAgent::warp(const Vec3& p) {
    if (!rec_ || !world_) return false;
    return world_->backend().warp(*rec_, p);
}
// The position at mesh level, without the base offset. An unbound agent gets the same level from
// its transform, so callers need not tell the cases apart.
Vec3 NavMeshAgent::nextPosition() const {
    if (rec_ && world_)
        if (const dtCrowdAgent* ag = world_->backend().crowdAgent(*rec_)) return tv(ag->npos);
    return transform().position() - Vec3(0, baseOffset_, 0);
}
NavMeshSurface* NavMeshAgent::surface() const {
    return rec_ && rec_->surface ? rec_->surface->surface : nullptr;
}

// NavMeshObstacle

void NavMeshObstacle::onEnable() {
    world_ = NavigationWorld::of(engine());
    if (world_) world_->backend().addObstacle(*this);
}
// Removal is only queued here; the mesh closes the hole when the caches next settle.
void NavMeshObstacle::onDisable() {
    if (world_) world_->backend().removeObstacle(*this);
}
void NavMeshObstacle::changed() {
    if (rec_ && world_) world_->backend().obstacleChanged(*this);
}
bool NavMeshObstacle::carvingNow() const {
    return rec_ && rec_->placed;
}

}  // namespace rs
