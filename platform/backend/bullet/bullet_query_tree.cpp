// The query tree: one leaf per registered collider, placed where the library's world has its
// shape, and the tests of one cast against one leaf.
#include <algorithm>

#include "platform/backend/bullet/bullet_backend.h"
#include "platform/core/entity.h"

namespace rs::physics_detail {

namespace {

// Moving shapes keep this much room around them in the tree, so a character's step or a settling
// body's wobble leaves the tree as it is.
constexpr float kMovingMargin = 0.1f;
// How many steps ahead a fast body's box reaches.
constexpr float kFastLookAhead = 4;

// The closed-form description of a library shape at `pose`, when it has one.
bool describe(const btCollisionShape& s, const btTransform& pose, ConvexPose& out) {
    const Vec3 center = rsv(pose.getOrigin());
    const btMatrix3x3& basis = pose.getBasis();
    switch (s.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            out = ConvexPose::sphere(center, static_cast<const btSphereShape&>(s).getRadius());
            return true;
        case BOX_SHAPE_PROXYTYPE: {
            const Vec3 axes[3] = {rsv(basis.getColumn(0)), rsv(basis.getColumn(1)), rsv(basis.getColumn(2))};
            // The library keeps a box's extents less its collision margin, so the margin is added
            // back to get the full size.
            out = ConvexPose::box(center, axes,
                                  rsv(static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin()));
            return true;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& cap = static_cast<const btCapsuleShape&>(s);
            // The axis is the world direction of the capsule's own up axis, so capsules along x, y
            // or z all come out right; the half height leaves out the round caps.
            out = ConvexPose::capsule(center, rsv(basis.getColumn(cap.getUpAxis())), cap.getHalfHeight(),
                                      cap.getRadius());
            return true;
        }
        // Other shapes leave `out` untouched, and castLeaf then hands them to the library's narrow
        // phase.
        default:
            return false;
    }
}

}  // namespace

// Refreshes the pose, holder and closed form that castLeaf and overlapLeaf read, then files the
// box in the tree that suits the collider now. It must run again after the body moves or its
// `fast` flag changes, or queries test the old place. A collider with neither body nor object is
// left as it was.
void Backend::placeLeaf(ColliderRec& c) {
    btTransform pose;
    if (c.body) {
        btRigidBody& body = *c.body->body;
        // A child's transform is relative to its body: with no rotation, a body at x = 10 and a
        // child at x = 1 give a leaf at x = 11.
        pose = c.body->compound ? body.getWorldTransform() * c.body->compound->getChildTransform(c.child)
                                : body.getWorldTransform();
        c.holder = &body;
    } else if (c.object) {
        pose = c.object->getWorldTransform();
        c.holder = c.object.get();
    } else {
        return;
    }
    c.shapePose = pose;
    c.closedForm = describe(*c.shape, pose, c.convex);
    Vec3 lo, hi;
    if (c.closedForm) {
        c.convex.bounds(lo, hi);
    } else {
        btVector3 a, b;
        c.shape->getAabb(pose, a, b);
        lo = rsv(a);
        hi = rsv(b);
    }
    const bool moving = c.body || c.info.moving;
    const int tree = c.body && c.body->fast ? kFastTree : moving ? kMovingTree : kStaticTree;
    const float margin = moving ? kMovingMargin : 0.0f;
    // The leaf index means something only in the tree that `c.tree` names, so the leaf has to go
    // before `c.tree` is overwritten below.
    if (c.leaf >= 0 && c.tree != tree) dropLeaf(c);
    // A fast body's box reaches over its next few steps, so that it is refitted every few steps
    // rather than every one.
    const Vec3 ahead =
        tree == kFastTree ? rsv(c.body->body->getLinearVelocity()) * (kFastLookAhead * lastStep_) : Vec3(0);
    // Bits are only added here; one left by a dropped leaf or a changed layer stays until
    // refreshTreeLayers rebuilds the masks.
    treeLayers_[tree] |= 1u << c.collider->entity().layer();
    if (c.leaf < 0) {
        c.tree = static_cast<uint8_t>(tree);
        // The box grows only on the side of travel: at 300 along x with a step of 0.02, `ahead` is
        // 300 * 4 * 0.02 = 24, so the upper x moves out by 24 and the lower stays, before the
        // margin is added to both.
        c.leaf = trees_[tree].insert(glm::min(lo, lo + ahead) - Vec3(margin),
                                     glm::max(hi, hi + ahead) + Vec3(margin), &c);
    } else {
        // Unlike insert, move is given the tight box, with the margin and look-ahead passed
        // separately.
        trees_[tree].move(c.leaf, lo, hi, margin, ahead);
    }
}

// Rebuilds the masks from the leaves in place, which is how stale bits get cleared. Colliders
// without a leaf are skipped, since their `tree` value no longer refers to anything.
void Backend::refreshTreeLayers() {
    uint32_t layers[3] = {0, 0, 0};
    for (const auto& c : colliders_)
        if (c->leaf >= 0) layers[c->tree] |= 1u << c->collider->entity().layer();
    for (int t = 0; t < 3; ++t) treeLayers_[t] = layers[t];
}

// Calling it twice is harmless, as -1 marks a collider without a leaf. The layer mask is not
// narrowed here.
void Backend::dropLeaf(ColliderRec& c) {
    if (c.leaf < 0) return;
    trees_[c.tree].remove(c.leaf);
    c.leaf = -1;
}

// Records the pose the leaves were placed at, which placeMovedBodies compares against. Callers
// that switch `fast` must set the flag first, because placeLeaf picks the tree from it.
void Backend::placeBodyLeaves(BodyRec& b) {
    b.leafPose = b.body->getWorldTransform();
    for (ColliderRec* c : b.colliders) placeLeaf(*c);
}

void Backend::placeMovedBodies() {
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        if (!b.inWorld || b.colliders.empty()) continue;
        const btTransform& t = b.body->getWorldTransform();
        // The comparison is exact, so a body at rest costs nothing more, while the slightest move
        // or turn refreshes the poses that the narrow tests use.
        if (t.getOrigin() == b.leafPose.getOrigin() && t.getBasis() == b.leafPose.getBasis()) continue;
        placeBodyLeaves(b);
    }
}

// Leaves `shape` unset, which is how castLeaf tells a ray from a sweep. `dir` must be of unit
// length for hit fractions to scale to distances.
Backend::CastForm Backend::CastForm::ray(const Vec3& origin, const Vec3& dir, float length) {
    CastForm f;
    f.caster = Caster::ray(origin, dir, length);
    f.from.setIdentity();
    f.from.setOrigin(bt(origin));
    f.to.setIdentity();
    f.to.setOrigin(bt(origin + dir * length));
    return f;
}

// The shape only slides, keeping its starting rotation. It must be a sphere or a capsule, since
// whatever is not a capsule is cast to a sphere unchecked, and it must outlive the form, which
// keeps a pointer to it.
Backend::CastForm Backend::CastForm::sweep(const btConvexShape& shape, const btTransform& start,
                                           const Vec3& dir, float length) {
    CastForm f;
    f.shape = &shape;
    f.from = start;
    f.to = start;
    f.to.setOrigin(start.getOrigin() + bt(dir * length));
    const Vec3 o = rsv(start.getOrigin());
    if (shape.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const auto& cap = static_cast<const btCapsuleShape&>(shape);
        const Vec3 axis = rsv(start.getBasis().getColumn(cap.getUpAxis())) * cap.getHalfHeight();
        f.caster = Caster::capsule(o - axis, o + axis, cap.getRadius(), dir, length);
    } else {
        f.caster = Caster::sphere(o, static_cast<const btSphereShape&>(shape).getRadius(), dir, length);
    }
    return f;
}

namespace {

// The library's nearest result against a single object.
struct NearestRay : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    int triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // The closest fraction starts at 1, so a hit exactly at the far end is not taken, and of
        // equal hits the first stays. Returning the fraction lets the library skip anything
        // farther.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return m_closestHitFraction;
    }
};

struct NearestSweep : btCollisionWorld::ConvexResultCallback {
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    int triangle = -1;
    bool hit = false;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        hit = true;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Despite its name, the library gives this point in world space, so it is not transformed
        // as the normal is.
        point = r.m_hitPointLocal;
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return m_closestHitFraction;
    }
};

Vec3 unitOr(const Vec3& v, const Vec3& fallback) {
    const float l = glm::length(v);
    return l > 0 ? v / l : fallback;
}

}  // namespace

// `hit` is filled only when this returns true. `inside` can be set only by the closed-form test;
// for other shapes it stays false, so a caller that needs overlaps at the start has to ask
// overlapLeaf.
bool Backend::castLeaf(const CastForm& c, ColliderRec& rec, LeafHit& hit, bool& inside) {
    inside = false;
    if (rec.closedForm) {
        CastHit h;
        if (!castConvex(c.caster, rec.convex, h, inside)) return false;
        hit.distance = h.distance;
        hit.point = h.point;
        hit.normal = h.normal;
        hit.triangle = -1;
        return true;
    }
    if (rec.shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE || c.caster.length <= 0) return false;
    const float length = c.caster.length;
    if (!c.shape) {
        NearestRay cb;
        btCollisionWorld::rayTestSingle(c.from, c.to, rec.holder, rec.shape.get(), rec.shapePose, cb);
        if (!cb.hasHit()) return false;
        // The library reports a fraction of the path: 0.25 over a length of 10 is a distance of
        // 2.5.
        hit.distance = cb.m_closestHitFraction * length;
        hit.point = c.caster.a + c.caster.dir * hit.distance;
        hit.normal = unitOr(rsv(cb.normal), -c.caster.dir);
        hit.triangle = cb.triangle;
        return true;
    }
    NearestSweep cb;
    btCollisionWorld::objectQuerySingle(c.shape, c.from, c.to, rec.holder, rec.shape.get(), rec.shapePose, cb,
                                        0);
    if (!cb.hit) return false;
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = rsv(cb.point);
    hit.normal = unitOr(rsv(cb.normal), -c.caster.dir);
    hit.triangle = cb.triangle;
    return true;
}

namespace {

// Narrow-phase result of an overlap test: touching or penetrating points only.
struct OverlapResult : btManifoldResult {
    bool touching = false;
    OverlapResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
        : btManifoldResult(a, b) {}
    // Does not call the base version, so no contact is stored. A depth of 0 counts as touching, a
    // gap of 0.01 does not.
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        if (depth <= 0) touching = true;
    }
};

}  // namespace

// Runs the library's narrow phase on just this pair, without adding the query object to the world.
bool Backend::overlapLeaf(btCollisionObject& query, ColliderRec& rec) {
    if (rec.shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE) return false;
    btCollisionObjectWrapper w0(nullptr, query.getCollisionShape(), &query, query.getWorldTransform(), -1,
                                -1);
    btCollisionObjectWrapper w1(nullptr, rec.shape.get(), rec.holder, rec.shapePose, -1,
                                rec.body ? rec.child : -1);
    // No manifold is passed, as the result object only notes whether the shapes touch.
    btCollisionAlgorithm* alg = dispatcher_->findAlgorithm(&w0, &w1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!alg) return false;
    OverlapResult result(&w0, &w1);
    alg->processCollision(&w0, &w1, dynamics_->getDispatchInfo(), &result);
    // The algorithm lives in memory the dispatcher hands out, so it is destroyed by hand and then
    // given back there; a plain delete would be wrong.
    alg->~btCollisionAlgorithm();
    dispatcher_->freeCollisionAlgorithm(alg);
    return result.touching;
}

}  // namespace rs::physics_detail
