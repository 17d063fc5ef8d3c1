// Ray casts, sweeps and overlaps. They walk the backend's query tree (nearest first for the
// single-hit forms) and test each collider they meet in closed form, or with the library's narrow
// phase for meshes. Every query writes into the caller's buffer: the tree keeps its walk's stacks,
// so a query allocates nothing once the world has warmed up.
#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/gtx/quaternion.hpp>

#include "platform/backend/bullet/bullet_backend.h"
#include "platform/core/engine.h"

namespace rs::physics_detail {

bool Backend::acceptForQuery(const ColliderRec& c, const QueryFilter& f) const {
    const Collider& col = *c.collider;
    if (&col == f.exclude) return false;
    int layer = col.entity().layer();
    if (!((f.layerMask >> layer) & 1u)) return false;
    if (col.isTrigger()) {
        bool hit = f.triggers == QueryTriggers::Hit ||
                   (f.triggers == QueryTriggers::Default && world_.queriesHitTriggers());
        if (!hit) return false;
    }
    return true;
}

namespace {

// Keeps the nearest hits, one per collider, sorted by distance then registration order.
struct Collector {
    Backend& be;
    const QueryFilter& filter;
    std::span<RaycastHit> out;
    bool closestOnly;
    int count = 0;
    uint32_t stamp;

    Collector(Backend& b, const QueryFilter& f, std::span<RaycastHit> o, bool closest)
        : be(b), filter(f), out(o), closestOnly(closest), stamp(b.nextStamp()) {}

    uint32_t serialAt(int i) const { return Backend::serialOf(*out[static_cast<size_t>(i)].collider.get()); }
    bool before(float d1, uint32_t s1, int i) const {
        float d2 = out[static_cast<size_t>(i)].distance;
        return d1 != d2 ? d1 < d2 : s1 < serialAt(i);
    }
    // How far a hit may lie and still be kept.
    float reach(float length) const {
        return count == static_cast<int>(out.size()) ? out[static_cast<size_t>(count - 1)].distance : length;
    }

    void add(ColliderRec& c, float distance, const Vec3& point, const Vec3& normal, int triangle) {
        if (out.empty()) return;
        const int cap = static_cast<int>(out.size());
        if (c.stamp == stamp) {
            // A collider met twice (at its start and along the way): keep its nearest hit.
            int at = -1;
            for (int i = 0; i < count; ++i)
                if (out[static_cast<size_t>(i)].collider.get() == c.collider) at = i;
            if (at >= 0) {
                if (distance >= out[static_cast<size_t>(at)].distance) return;
                for (int i = at; i + 1 < count; ++i)
                    out[static_cast<size_t>(i)] = out[static_cast<size_t>(i) + 1];
                --count;
            }
        }
        if (count == cap && !before(distance, c.serial, count - 1)) return;
        c.stamp = stamp;
        int pos = count < cap ? count : cap - 1;
        if (count < cap) ++count;
        while (pos > 0 && before(distance, c.serial, pos - 1)) {
            out[static_cast<size_t>(pos)] = out[static_cast<size_t>(pos - 1)];
            --pos;
        }
        RaycastHit& h = out[static_cast<size_t>(pos)];
        h.point = point;
        h.normal = normal;
        h.distance = distance;
        h.triangleIndex = c.collider->shape() == ColliderShape::Mesh ? triangle : -1;
        h.collider = Ref<Collider>(c.collider);
    }
};

}  // namespace

}  // namespace rs::physics_detail

// ---- the PhysicsWorld query API -------------------------------------------------------------------

namespace rs {

using namespace physics_detail;

namespace {

float clampLength(float maxDistance) {
    if (!(maxDistance > 0)) return 0;
    return std::min(maxDistance, kMaxQueryDistance);
}

Vec3 unit(const Vec3& d) {
    float l = glm::length(d);
    return l > 1e-12f ? d / l : Vec3(0);
}

// A ray or sweep through the query tree, nearest first: it ends once the buffer holds only hits
// nearer than every box left (at once for a single hit). With `reportStart` (the *All sweeps) the
// colliders the shape overlaps where it starts come first, at distance 0 (their point is the
// start, the normal against the direction); the other forms pass through them, as they do through
// a hit at distance 0.
int cast(Backend& be, const Backend::CastForm& form, std::span<RaycastHit> hits, const QueryFilter& filter,
         bool reportStart) {
    const Caster& c = form.caster;
    Collector col(be, filter, hits, hits.size() == 1);
    const bool all = reportStart;
    // The library's form of the shape, for the narrow phase of overlaps at the start (a library
    // object is large: made only when needed).
    std::optional<btCollisionObject> probe;
    if (all && form.shape) {
        probe.emplace();
        probe->setCollisionShape(const_cast<btConvexShape*>(form.shape));
        probe->setWorldTransform(form.from);
    }
    const Vec3 origin = (c.a + c.b) * 0.5f;
    be.castTree(c, filter.layerMask, true, [&](ColliderRec* rec, float& best) {
        if (!be.acceptForQuery(*rec, filter)) return;
        Backend::LeafHit h;
        bool inside = false;
        const bool hit = be.castLeaf(form, *rec, h, inside);
        if (all && form.shape) {
            if (inside || (!rec->closedForm && be.overlapLeaf(*probe, *rec))) {
                col.add(*rec, 0, origin, -c.dir, -1);
                best = col.reach(c.length);
                return;
            }
        }
        if (!hit || h.distance <= 0) return;
        col.add(*rec, h.distance, h.point, h.normal, h.triangle);
        best = col.closestOnly ? std::min(best, h.distance) : col.reach(c.length);
    });
    return col.count;
}

}  // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           const QueryFilter& filter) {
    RaycastHit out[1];
    int n = raycastAll(origin, direction, std::span<RaycastHit>(out, 1), maxDistance, filter);
    hit = n ? out[0] : RaycastHit{};
    return n > 0;
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           const QueryFilter& filter) {
    RaycastHit hit;
    return raycast(origin, direction, hit, maxDistance, filter);
}

int PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> hits,
                             float maxDistance, const QueryFilter& filter) {
    float len = clampLength(maxDistance);
    Vec3 d = unit(direction);
    if (len <= 0 || d == Vec3(0) || hits.empty()) return 0;
    return cast(*backend_, Backend::CastForm::ray(origin, d, len), hits, filter, false);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 const QueryFilter& filter) {
    std::vector<RaycastHit> hits(256);
    hits.resize(
        static_cast<size_t>(raycastAll(origin, direction, std::span<RaycastHit>(hits), maxDistance, filter)));
    return hits;
}

bool PhysicsWorld::linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, const QueryFilter& filter) {
    return raycast(from, to - from, hit, glm::length(to - from), filter);
}

namespace {

// A sweep of `shape` from `start` along `dir` for `len`.
int sweep(Backend& be, const btConvexShape& shape, const btTransform& start, const Vec3& dir, float len,
          std::span<RaycastHit> hits, const QueryFilter& filter, bool all) {
    if (hits.empty() || dir == Vec3(0)) return 0;
    return cast(be, Backend::CastForm::sweep(shape, start, dir, len), hits, filter, all);
}

// Pose of a library capsule (upright along its own y) whose end-cap centres are p1 and p2.
btTransform capsulePose(const Vec3& p1, const Vec3& p2, float& height) {
    Vec3 axis = p2 - p1;
    height = glm::length(axis);
    Quat q(1, 0, 0, 0);
    if (height > 1e-6f) q = glm::rotation(Vec3(0, 1, 0), axis / height);
    return btPose((p1 + p2) * 0.5f, q);
}

}  // namespace

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                              float maxDistance, const QueryFilter& filter) {
    btSphereShape shape(std::max(radius, 1e-4f));
    RaycastHit out[1];
    int n = sweep(*backend_, shape, btPose(origin, Quat(1, 0, 0, 0)), unit(direction),
                  clampLength(maxDistance), std::span<RaycastHit>(out, 1), filter, false);
    hit = n ? out[0] : RaycastHit{};
    return n > 0;
}

int PhysicsWorld::sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                std::span<RaycastHit> hits, float maxDistance, const QueryFilter& filter) {
    btSphereShape shape(std::max(radius, 1e-4f));
    return sweep(*backend_, shape, btPose(origin, Quat(1, 0, 0, 0)), unit(direction),
                 clampLength(maxDistance), hits, filter, true);
}

bool PhysicsWorld::capsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                               RaycastHit& hit, float maxDistance, const QueryFilter& filter) {
    float h;
    btTransform pose = capsulePose(point1, point2, h);
    btCapsuleShape capsule(std::max(radius, 1e-4f), h);
    RaycastHit out[1];
    int n = sweep(*backend_, capsule, pose, unit(direction), clampLength(maxDistance),
                  std::span<RaycastHit>(out, 1), filter, false);
    hit = n ? out[0] : RaycastHit{};
    return n > 0;
}

int PhysicsWorld::capsuleCastAll(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                                 std::span<RaycastHit> hits, float maxDistance, const QueryFilter& filter) {
    float h;
    btTransform pose = capsulePose(point1, point2, h);
    btCapsuleShape capsule(std::max(radius, 1e-4f), h);
    return sweep(*backend_, capsule, pose, unit(direction), clampLength(maxDistance), hits, filter, true);
}

namespace {

// The query shape of an overlap: in closed form when it is a sphere or a capsule (core a-b), and
// always as a library shape for the narrow phase of the other cases.
struct OverlapShape {
    btCollisionObject object;
    bool rounded = false;  // a sphere or a capsule
    Vec3 a{0}, b{0};
    float radius = 0;
    ConvexPose box;  // the query box, for rounded colliders
    bool isBox = false;
};

int overlap(Backend& be, OverlapShape& q, std::span<Collider*> out, const QueryFilter& filter) {
    if (out.empty()) return 0;
    uint32_t stamp = be.nextStamp();
    // Collect by registration order: keep the lowest serials when the buffer is too small.
    int count = 0;
    const int cap = static_cast<int>(out.size());
    btVector3 lo, hi;
    q.object.getCollisionShape()->getAabb(q.object.getWorldTransform(), lo, hi);
    be.overlapTree(rsv(lo), rsv(hi), filter.layerMask, [&](ColliderRec* rec) {
        ColliderRec& c = *rec;
        if (c.stamp == stamp || !be.acceptForQuery(c, filter)) return;
        if (count == cap && c.serial > Backend::serialOf(*out[static_cast<size_t>(count - 1)])) return;
        bool touching;
        if (c.closedForm && q.rounded)
            touching = overlapsConvex(q.a, q.b, q.radius, c.convex);
        else if (c.closedForm && q.isBox && c.convex.kind != ConvexPose::Box)
            touching = overlapsConvex(c.convex.center - c.convex.axes[0] * c.convex.halfHeight,
                                      c.convex.center + c.convex.axes[0] * c.convex.halfHeight,
                                      c.convex.radius, q.box);
        else
            touching = be.overlapLeaf(q.object, c);
        if (!touching) return;
        c.stamp = stamp;
        int pos = count < cap ? count++ : cap - 1;
        while (pos > 0 && Backend::serialOf(*out[static_cast<size_t>(pos - 1)]) > c.serial) {
            out[static_cast<size_t>(pos)] = out[static_cast<size_t>(pos - 1)];
            --pos;
        }
        out[static_cast<size_t>(pos)] = c.collider;
    });
    return count;
}

}  // namespace

int PhysicsWorld::overlapSphere(const Vec3& center, float radius, std::span<Collider*> out,
                                const QueryFilter& filter) {
    btSphereShape shape(std::max(radius, 1e-4f));
    OverlapShape q;
    q.object.setCollisionShape(&shape);
    q.object.setWorldTransform(btPose(center, Quat(1, 0, 0, 0)));
    q.rounded = true;
    q.a = q.b = center;
    q.radius = shape.getRadius();
    return overlap(*backend_, q, out, filter);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius,
                                                   const QueryFilter& filter) {
    std::vector<Collider*> out(256);
    out.resize(static_cast<size_t>(overlapSphere(center, radius, std::span<Collider*>(out), filter)));
    return out;
}

int PhysicsWorld::overlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                             std::span<Collider*> out, const QueryFilter& filter) {
    const Vec3 half = glm::max(halfExtents, Vec3(1e-4f));
    btBoxShape shape(bt(half));
    OverlapShape q;
    q.object.setCollisionShape(&shape);
    q.object.setWorldTransform(btPose(center, rotation));
    const btMatrix3x3& basis = q.object.getWorldTransform().getBasis();
    const Vec3 axes[3] = {rsv(basis.getColumn(0)), rsv(basis.getColumn(1)), rsv(basis.getColumn(2))};
    q.isBox = true;
    q.box = ConvexPose::box(center, axes, rsv(shape.getHalfExtentsWithMargin()));
    return overlap(*backend_, q, out, filter);
}

int PhysicsWorld::overlapCapsule(const Vec3& point1, const Vec3& point2, float radius,
                                 std::span<Collider*> out, const QueryFilter& filter) {
    float h;
    btTransform pose = capsulePose(point1, point2, h);
    btCapsuleShape capsule(std::max(radius, 1e-4f), h);
    OverlapShape q;
    q.object.setCollisionShape(&capsule);
    q.object.setWorldTransform(pose);
    q.rounded = true;
    const Vec3 axis = rsv(pose.getBasis().getColumn(1)) * capsule.getHalfHeight();
    q.a = rsv(pose.getOrigin()) - axis;
    q.b = rsv(pose.getOrigin()) + axis;
    q.radius = capsule.getRadius();
    return overlap(*backend_, q, out, filter);
}

bool PhysicsWorld::checkSphere(const Vec3& center, float radius, const QueryFilter& filter) {
    Collider* one[1];
    return overlapSphere(center, radius, std::span<Collider*>(one, 1), filter) > 0;
}

bool PhysicsWorld::checkCapsule(const Vec3& point1, const Vec3& point2, float radius,
                                const QueryFilter& filter) {
    Collider* one[1];
    return overlapCapsule(point1, point2, radius, std::span<Collider*>(one, 1), filter) > 0;
}

}  // namespace rs
