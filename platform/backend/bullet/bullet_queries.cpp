// Ray casts, sweeps and overlaps on the Bullet world. Every query writes into the caller's buffer:
// the broadphase walks use stacks kept in the world, and compounds are built without their own
// trees, so a query allocates nothing once the world has warmed up.
#include <algorithm>
#include <cmath>

#include <LinearMath/btTransformUtil.h>
#include <glm/gtx/quaternion.hpp>

#include "platform/backend/bullet/bullet_backend.h"
#include "platform/core/engine.h"

namespace rs::physics_detail {

namespace {

// A library capsule along its own y whose pose keeps that axis exactly vertical.
bool uprightCapsule(const btCollisionShape& s, const btMatrix3x3& basis) {
    return s.getShapeType() == CAPSULE_SHAPE_PROXYTYPE &&
           static_cast<const btCapsuleShape&>(s).getUpAxis() == 1 && basis[0][1] == btScalar(0) &&
           basis[2][1] == btScalar(0);
}

// True when an upright capsule moved in a straight line from `a0` to `a1` cannot come within touching
// distance of the upright capsule `other`: the library's time-of-impact search only reports a
// contact where the shapes come within a thousandth of a unit of each other, so its result is known
// without running it. The bound treats the level and the vertical gaps apart, which can only make
// the shapes seem nearer than they get, and keeps a hundredth of a unit of slack for rounding.
bool capsulesStayApart(const btCapsuleShape& moving, const btVector3& a0, const btVector3& a1,
                       const btCollisionShape& other, const btTransform& pose) {
    if (!uprightCapsule(other, pose.getBasis())) return false;
    const auto& cap = static_cast<const btCapsuleShape&>(other);
    const double ha = moving.getHalfHeight();
    const double hb = std::fabs(double(pose.getBasis()[1][1]) * cap.getHalfHeight());
    const double reach = double(std::max(moving.getRadius(), moving.getMargin())) +
                         double(std::max(cap.getRadius(), cap.getMargin())) + 0.01;
    const btVector3& b = pose.getOrigin();
    // Level distance from the other axis to the track of the moving one.
    const double px = double(b.x()) - a0.x(), pz = double(b.z()) - a0.z();
    const double dx = double(a1.x()) - a0.x(), dz = double(a1.z()) - a0.z();
    const double dd = dx * dx + dz * dz;
    double t = dd > 0 ? std::clamp((px * dx + pz * dz) / dd, 0.0, 1.0) : 0.0;
    const double ex = px - t * dx, ez = pz - t * dz;
    // Vertical gap between the other core and every height the moving core passes through.
    const double lowA = std::min(double(a0.y()), double(a1.y())) - ha,
                 highA = std::max(double(a0.y()), double(a1.y())) + ha;
    const double gap = std::max({double(b.y()) - hb - highA, lowA - (double(b.y()) + hb), 0.0});
    return ex * ex + ez * ez + gap * gap > reach * reach;
}

// True when the segment from `p0` to `p1` passes the upright capsule `shape` by more than five
// hundredths of a unit: the library's ray test against a convex shape counts a point within a
// hundredth of a unit as a hit, so anything clearly farther is known to miss without running it.
bool rayMissesCapsule(const btVector3& p0, const btVector3& p1, const btCollisionShape& shape,
                      const btTransform& pose) {
    if (!uprightCapsule(shape, pose.getBasis())) return false;
    const auto& cap = static_cast<const btCapsuleShape&>(shape);
    const double h = std::fabs(double(pose.getBasis()[1][1]) * cap.getHalfHeight());
    const double reach = double(std::max(cap.getRadius(), cap.getMargin())) + 0.05;
    const btVector3& c = pose.getOrigin();
    // Closest points of the ray and the capsule's core, which runs up from c - h for a length e.
    const double d[3] = {double(p1.x()) - p0.x(), double(p1.y()) - p0.y(), double(p1.z()) - p0.z()};
    const double r[3] = {double(p0.x()) - c.x(), double(p0.y()) - (double(c.y()) - h),
                         double(p0.z()) - c.z()};
    const double e = 2 * h;
    const double a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (!(a > 0)) return false;
    const double dr = d[0] * r[0] + d[1] * r[1] + d[2] * r[2];
    double s = 0, t = 0;
    if (e <= 0) {
        s = std::clamp(-dr / a, 0.0, 1.0);
    } else {
        const double f = r[1] * e, dc = d[1] * e, ee = e * e;
        const double denom = a * ee - dc * dc;
        s = denom > 0 ? std::clamp((dc * f - dr * ee) / denom, 0.0, 1.0) : 0.0;
        t = (dc * s + f) / ee;
        if (t < 0) {
            t = 0;
            s = std::clamp(-dr / a, 0.0, 1.0);
        } else if (t > 1) {
            t = 1;
            s = std::clamp((dc - dr) / a, 0.0, 1.0);
        }
    }
    const double dx = r[0] + d[0] * s, dy = r[1] + d[1] * s - e * t, dz = r[2] + d[2] * s;
    return dx * dx + dy * dy + dz * dz > reach * reach;
}

}  // namespace

void Backend::rayTestNearest(const btVector3& from, const btVector3& to,
                             btCollisionWorld::RayResultCallback& cb) {
    btTransform a, b;
    a.setIdentity();
    a.setOrigin(from);
    b.setIdentity();
    b.setOrigin(to);
    walkNearest(
        from, to, btVector3(0, 0, 0), btVector3(0, 0, 0), cb.m_closestHitFraction, [&](btCollisionObject* o) {
            if (!cb.needsCollision(o->getBroadphaseHandle())) return;
            if (rayMissesCapsule(from, to, *o->getCollisionShape(), o->getWorldTransform())) return;
            btCollisionWorld::rayTestSingle(a, b, o, o->getCollisionShape(), o->getWorldTransform(), cb);
        });
}

void Backend::sweepTestNearest(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                               btCollisionWorld::ConvexResultCallback& cb) {
    // The box the shape sweeps with, as convexSweepTest works it out (turning included).
    btVector3 lo, hi;
    if (from.getBasis() == btMatrix3x3::getIdentity() && to.getBasis() == btMatrix3x3::getIdentity()) {
        // No turn: the library's turning allowance is exactly zero and its box is the shape's own.
        shape.getAabb(btTransform::getIdentity(), lo, hi);
    } else {
        btVector3 linVel, angVel;
        btTransformUtil::calculateVelocity(from, to, 1.0f, linVel, angVel);
        btTransform r;
        r.setIdentity();
        r.setRotation(from.getRotation());
        shape.calculateTemporalAabb(r, btVector3(0, 0, 0), angVel, 1.0f, lo, hi);
    }
    const bool upright = uprightCapsule(shape, from.getBasis()) && from.getBasis() == to.getBasis() &&
                         from.getBasis() == btMatrix3x3::getIdentity();
    walkNearest(from.getOrigin(), to.getOrigin(), lo, hi, cb.m_closestHitFraction, [&](btCollisionObject* o) {
        if (!cb.needsCollision(o->getBroadphaseHandle())) return;
        if (upright && capsulesStayApart(static_cast<const btCapsuleShape&>(shape), from.getOrigin(),
                                         to.getOrigin(), *o->getCollisionShape(), o->getWorldTransform()))
            return;
        btCollisionWorld::objectQuerySingle(&shape, from, to, o, o->getCollisionShape(),
                                            o->getWorldTransform(), cb, 0);
    });
}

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
    float length;
    int count = 0;
    uint32_t stamp;

    Collector(Backend& b, const QueryFilter& f, std::span<RaycastHit> o, bool closest, float len)
        : be(b), filter(f), out(o), closestOnly(closest), length(len), stamp(b.nextStamp()) {}

    uint32_t serialAt(int i) const { return Backend::serialOf(*out[static_cast<size_t>(i)].collider.get()); }
    bool before(float d1, uint32_t s1, int i) const {
        float d2 = out[static_cast<size_t>(i)].distance;
        return d1 != d2 ? d1 < d2 : s1 < serialAt(i);
    }

    void add(ColliderRec& c, float distance, const Vec3& point, const Vec3& normal, int triangle) {
        if (out.empty()) return;
        const int cap = static_cast<int>(out.size());
        if (c.stamp == stamp) {
            // A mesh reports each triangle: keep the collider's nearest one.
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

bool objectPasses(const Backend& be, const btCollisionObject* o, const QueryFilter& f) {
    const ObjInfo* i = be.info(o);
    if (!i || !i->queryable) return false;
    if (i->collider) return be.acceptForQuery(*i->collider, f);
    // A body: each hit is judged again by its collider, but a body none of whose colliders the
    // filter takes (a bullet under a sight ray that skips its layer) is not worth its narrow phase.
    if (!i->body) return true;
    for (const ColliderRec* c : i->body->colliders)
        if (be.acceptForQuery(*c, f)) return true;
    return false;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    Collector& col;
    btVector3 from, to;
    RayCallback(Collector& c, const btVector3& a, const btVector3& b) : col(c), from(a), to(b) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return objectPasses(col.be, static_cast<btCollisionObject*>(p->m_clientObject), col.filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = col.be.colliderOf(r.m_collisionObject, child);
        // A ray that starts inside a shape does not report it.
        if (!c || !col.be.acceptForQuery(*c, col.filter) || r.m_hitFraction <= 0) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        btVector3 p = from.lerp(to, r.m_hitFraction);
        col.add(*c, r.m_hitFraction * col.length, rsv(p), glm::normalize(rsv(n)), child);
        m_collisionObject = r.m_collisionObject;
        if (col.closestOnly) m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    Collector& col;
    SweepCallback(Collector& c) : col(c) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return objectPasses(col.be, static_cast<btCollisionObject*>(p->m_clientObject), col.filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = col.be.colliderOf(r.m_hitCollisionObject, child);
        if (!c || !col.be.acceptForQuery(*c, col.filter) || r.m_hitFraction <= 0) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        Vec3 nn = rsv(n);
        float len = glm::length(nn);
        col.add(*c, r.m_hitFraction * col.length, rsv(r.m_hitPointLocal), len > 0 ? nn / len : nn, child);
        if (col.closestOnly) m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }
};

// Narrow-phase result of an overlap test: touching or penetrating points only.
struct OverlapResult : btManifoldResult {
    bool touching = false;
    int otherIndex = -1;
    bool queryIsBody0 = true;
    OverlapResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
        : btManifoldResult(a, b) {}
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        if (depth > 0) return;
        if (!touching) otherIndex = queryIsBody0 ? m_index1 : m_index0;
        touching = true;
    }
};

}  // namespace

// Walks the broadphase for objects whose boxes meet the query shape's, then tests each shape (or
// each compound child) against it; `visit(rec, childIndex)` gets every collider that touches.
template <class Visit>
static void overlapWalk(Backend& be, btCollisionShape& shape, const btTransform& pose, const QueryFilter& f,
                        btDbvtBroadphase& broadphase, btNodeStack& stack, Visit&& visit) {
    btVector3 lo, hi;
    shape.getAabb(pose, lo, hi);
    btCollisionObject query;
    query.setCollisionShape(&shape);
    query.setWorldTransform(pose);
    struct Leaf : btDbvt::ICollide {
        Backend& be;
        const QueryFilter& f;
        btCollisionObject& query;
        Visit& visit;
        Leaf(Backend& b, const QueryFilter& fi, btCollisionObject& q, Visit& v)
            : be(b), f(fi), query(q), visit(v) {}
        void testChild(const btCollisionObject* other, const btCollisionShape* childShape,
                       const btTransform& childPose, int childIndex) {
            btCollisionObjectWrapper w0(nullptr, query.getCollisionShape(), &query, query.getWorldTransform(),
                                        -1, -1);
            btCollisionObjectWrapper w1(nullptr, childShape, other, childPose, -1, childIndex);
            btCollisionAlgorithm* alg =
                be.dynamics().getDispatcher()->findAlgorithm(&w0, &w1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
            if (!alg) return;
            OverlapResult result(&w0, &w1);
            alg->processCollision(&w0, &w1, be.dynamics().getDispatchInfo(), &result);
            alg->~btCollisionAlgorithm();
            be.dynamics().getDispatcher()->freeCollisionAlgorithm(alg);
            if (!result.touching) return;
            ColliderRec* c = be.colliderOf(other, childIndex >= 0 ? childIndex : result.otherIndex);
            if (c && be.acceptForQuery(*c, f)) visit(*c);
        }
        void Process(const btDbvtNode* leaf) override {
            auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
            auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (!objectPasses(be, other, f)) return;
            const btCollisionShape* s = other->getCollisionShape();
            if (s->isCompound()) {
                auto* comp = static_cast<const btCompoundShape*>(s);
                for (int i = 0; i < comp->getNumChildShapes(); ++i)
                    testChild(other, comp->getChildShape(i),
                              other->getWorldTransform() * comp->getChildTransform(i), i);
            } else {
                testChild(other, s, other->getWorldTransform(), -1);
            }
        }
    } leafCb(be, f, query, visit);
    btDbvtVolume vol = btDbvtVolume::FromMM(lo, hi);
    for (int set = 0; set < 2; ++set)
        broadphase.m_sets[set].collideTVNoStackAlloc(broadphase.m_sets[set].m_root, vol, stack, leafCb);
}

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
    btVector3 from = bt(origin), to = bt(origin + d * len);
    Collector col(*backend_, filter, hits, hits.size() == 1, len);
    RayCallback cb(col, from, to);
    if (col.closestOnly)
        backend_->rayTestNearest(from, to, cb);
    else
        backend_->dynamics().rayTest(from, to, cb);
    return col.count;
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

// A sweep of `shape` from `start` along `dir` for `len`; with `all`, colliders that touch the shape
// where it starts come first, at distance 0 (their point is the start, the normal against `dir`).
int sweep(Backend& be, btConvexShape& shape, const btTransform& start, const Vec3& dir, float len,
          std::span<RaycastHit> hits, const QueryFilter& filter, bool all) {
    if (hits.empty() || dir == Vec3(0)) return 0;
    Collector col(be, filter, hits, !all, len);
    if (all) {
        Vec3 origin = rsv(start.getOrigin());
        overlapWalk(be, shape, start, filter, be.broadphase(), be.overlapStack,
                    [&](ColliderRec& c) { col.add(c, 0, origin, -dir, -1); });
    }
    if (len > 0) {
        btTransform end = start;
        end.setOrigin(start.getOrigin() + bt(dir * len));
        SweepCallback cb(col);
        if (col.closestOnly)
            be.sweepTestNearest(shape, start, end, cb);
        else
            be.dynamics().convexSweepTest(&shape, start, end, cb);
    }
    return col.count;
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
    btCapsuleShape* shape = &capsule;
    RaycastHit out[1];
    int n = sweep(*backend_, *shape, pose, unit(direction), clampLength(maxDistance),
                  std::span<RaycastHit>(out, 1), filter, false);
    hit = n ? out[0] : RaycastHit{};
    return n > 0;
}

int PhysicsWorld::capsuleCastAll(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                                 std::span<RaycastHit> hits, float maxDistance, const QueryFilter& filter) {
    float h;
    btTransform pose = capsulePose(point1, point2, h);
    btCapsuleShape capsule(std::max(radius, 1e-4f), h);
    btCapsuleShape* shape = &capsule;
    return sweep(*backend_, *shape, pose, unit(direction), clampLength(maxDistance), hits, filter, true);
}

namespace {

int overlap(Backend& be, btCollisionShape& shape, const btTransform& pose, std::span<Collider*> out,
            const QueryFilter& filter) {
    if (out.empty()) return 0;
    uint32_t stamp = be.nextStamp();
    // Collect by registration order: keep the lowest serials when the buffer is too small.
    int count = 0;
    const int cap = static_cast<int>(out.size());
    overlapWalk(be, shape, pose, filter, be.broadphase(), be.overlapStack, [&](ColliderRec& c) {
        if (c.stamp == stamp) return;
        if (count == cap && c.serial > Backend::serialOf(*out[static_cast<size_t>(count - 1)])) return;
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
    return overlap(*backend_, shape, btPose(center, Quat(1, 0, 0, 0)), out, filter);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius,
                                                   const QueryFilter& filter) {
    std::vector<Collider*> out(256);
    out.resize(static_cast<size_t>(overlapSphere(center, radius, std::span<Collider*>(out), filter)));
    return out;
}

int PhysicsWorld::overlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                             std::span<Collider*> out, const QueryFilter& filter) {
    btBoxShape shape(bt(glm::max(halfExtents, Vec3(1e-4f))));
    return overlap(*backend_, shape, btPose(center, rotation), out, filter);
}

int PhysicsWorld::overlapCapsule(const Vec3& point1, const Vec3& point2, float radius,
                                 std::span<Collider*> out, const QueryFilter& filter) {
    float h;
    btTransform pose = capsulePose(point1, point2, h);
    btCapsuleShape capsule(std::max(radius, 1e-4f), h);
    btCapsuleShape* shape = &capsule;
    return overlap(*backend_, *shape, pose, out, filter);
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
