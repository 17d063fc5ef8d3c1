#pragma once
#include "platform/core/detail/internal.h"
// The physics world on Bullet: one btDiscreteDynamicsWorld, and a record per registered body,
// collider and joint. Only this folder includes Bullet.
//
// How components map onto Bullet objects:
//   - a Rigidbody is one btRigidBody; its solid box, sphere and capsule colliders (on its entity or
//     on children without a body of their own) are the children of one compound shape, or the
//     shape itself when there is only one, on the body's own entity, with no offset;
//   - every other collider has its own btCollisionObject: static colliders, triggers (so a body
//     can carry triggers and solid shapes at once), mesh colliders and character controllers.
//     Those that belong to a body follow the body's entity as kinematic objects.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <LinearMath/btAabbUtil2.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/physics/physics.h"

namespace rs::physics_detail {

struct BodyRec;
struct ColliderRec;

// Hung on every btCollisionObject as its user pointer.
struct ObjInfo {
    BodyRec* body = nullptr;          // a body's object
    ColliderRec* collider = nullptr;  // a collider's own object
    int layer = 0;
    bool moving = false;   // not static: a body, a body's follower or a controller
    bool dynamic = false;  // simulated by the solver
    bool trigger = false;
    bool solid = true;  // false: takes part in no contact (a body without colliders, detectCollisions off)
    bool queryable = true;
};

struct ColliderRec {
    Collider* collider = nullptr;
    uint32_t serial = 0;
    BodyRec* body = nullptr;  // set when one of the body's compound children
    int child = -1;
    Rigidbody* follows = nullptr;  // own object that moves with a body's entity
    std::unique_ptr<btCollisionShape> shape;
    // Mesh data lives as long as the shape that points into it.
    std::vector<float> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btCollisionObject> object;
    ObjInfo info;
    // What the world last read of the entity.
    Vec3 pos{0};
    Quat rot{1, 0, 0, 0};
    Vec3 scale{1};
    int layer = 0;
    uint32_t stamp = 0;  // de-duplication mark of overlap and sweep queries
};

// Kinematic bodies report their target pose through a motion state, so the library derives the
// velocity they push with.
struct KinematicState : btMotionState {
    btTransform target;
    void getWorldTransform(btTransform& t) const override { t = target; }
    void setWorldTransform(const btTransform&) override {}
};

struct JointRec {
    CharacterJoint* joint = nullptr;
    std::unique_ptr<btConeTwistConstraint> constraint;
    btRigidBody* a = nullptr;
    btRigidBody* b = nullptr;
};

struct BodyRec {
    Rigidbody* rigidbody = nullptr;
    uint32_t serial = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;  // a body without colliders still simulates
    KinematicState motion;
    std::vector<ColliderRec*> colliders;  // compound children, in child order
    ObjInfo info;
    bool inWorld = false;
    bool kinematic = false;
    bool hasMoveTarget = false;
    // What the world last wrote to (dynamic) or read from (kinematic) the entity.
    Vec3 pos{0};
    Quat rot{1, 0, 0, 0};
    Vec3 scale{1};
    int layer = 0;
    Vec3 preStepVelocity{0};
};

// The library's world, opened far enough to tell which contact points its continuous-collision
// pass made ahead of the motion (predictive contacts) from those of the shapes touching.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    const btAlignedObjectArray<btPersistentManifold*>& predictiveManifolds() const {
        return m_predictiveManifolds;
    }
};

class Backend {
public:
    explicit Backend(PhysicsWorld& world);
    ~Backend();

    PhysicsWorld& world() { return world_; }
    btDiscreteDynamicsWorld& dynamics() { return *dynamics_; }

    // Registration.
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(Collider& c);  // shape, trigger flag or material changed
    void bodyChanged(BodyRec& b);       // kinematic flag, mass, gravity, constraints...
    void addJoint(CharacterJoint& j);
    void removeJoint(CharacterJoint& j);
    void refreshJoints();
    void filterChanged();           // layer matrix changed: every pair is judged again
    void refilter(ColliderRec& c);  // the pairs of the object holding c are judged again

    // Stepping.
    void syncFromEntities();
    void step(float dt);
    void collectEvents();
    void writeToEntities();
    void projectJoints();
    void noteUnboxedBodies();

    // Queries and the controller's sweeps.
    bool acceptForQuery(const ColliderRec& c, const QueryFilter& f) const;
    ColliderRec* colliderOf(const btCollisionObject* o, int childIndex) const;
    const ObjInfo* info(const btCollisionObject* o) const {
        return static_cast<const ObjInfo*>(o->getUserPointer());
    }
    uint32_t nextStamp() { return ++stamp_; }
    static uint32_t serialOf(const Collider& c) { return c.rec_ ? c.rec_->serial : 0; }
    bool pairIgnored(uint32_t a, uint32_t b) const;
    bool objectsCollide(const ObjInfo& a, const ObjInfo& b) const;
    void setObjectPose(ColliderRec& c, const Vec3& pos, const Quat& rot);

    // Controllers.
    CollisionFlags moveController(CharacterController& cc, const Vec3& motion);

    // Body access for the Rigidbody API.
    void setBodyPose(BodyRec& b, const Vec3& pos, const Quat& rot);

    btDbvtBroadphase& broadphase() { return *broadphase_; }
    btNodeStack overlapStack;  // broadphase walk of overlap queries, kept warm

    // Closest-hit rays and sweeps: calls `visit(object)` for the objects whose boxes the segment
    // from `from` to `to` (carrying a box of boxMin..boxMax, zero for a ray) crosses, as the
    // library's own broadphase walk would and in the same order, so that equally near hits resolve
    // as they always did. Boxes that begin beyond `closest` (the fraction of the nearest hit found
    // so far, which `visit` lowers) are not entered: nothing inside them can come nearer.
    // btCollisionWorld::rayTest and convexSweepTest for callbacks that keep the nearest hit only.
    void rayTestNearest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb);
    void sweepTestNearest(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                          btCollisionWorld::ConvexResultCallback& cb);
    template <class Visit>
    void walkNearest(const btVector3& from, const btVector3& to, const btVector3& boxMin,
                     const btVector3& boxMax, const btScalar& closest, Visit&& visit);

    // State for the PhysicsWorld API.
    std::vector<PhysicsEvent> events;
    std::vector<ContactPoint> contacts;
    std::vector<std::pair<uint32_t, uint32_t>> ignored;  // sorted collider serial pairs
    const std::vector<std::unique_ptr<ColliderRec>>& colliderRecs() const { return colliders_; }
    size_t bodyCount() const { return bodies_.size(); }
    uint64_t steps = 0;
    int contactPairs = 0, triggerPairs = 0;

private:
    struct PairState {
        uint32_t a, b;  // serials, a < b
        Ref<Collider> ca, cb;
        bool trigger;
        bool operator<(const PairState& o) const { return a != o.a ? a < o.a : b < o.b; }
    };
    struct RawContact {
        uint32_t a, b, seq;
        ColliderRec *ca, *cb;
        bool trigger;
        ContactPoint cp;
        Vec3 impulse;
        Vec3 relVel;
    };
    struct Filter : btOverlapFilterCallback {
        Backend* owner = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };

    void buildShape(ColliderRec& c);
    void addOwnObject(ColliderRec& c);
    void removeOwnObject(ColliderRec& c);
    void rebuildBody(BodyRec& b);
    void removeFromWorld(BodyRec& b);
    void insertIntoWorld(BodyRec& b);
    void reattachSubtree(Entity& root);
    void dropPairsOf(uint32_t serial);
    Vec3 velocityOf(const ObjInfo& info) const;
    int sweptChild(const btCollisionObject& mover, const btCollisionObject& hit,
                   const btManifoldPoint& p) const;
    BodyRec* recordOf(Rigidbody* rb) const { return rb ? rb->rec_ : nullptr; }

    PhysicsWorld& world_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<DynamicsWorld> dynamics_;
    Filter filter_;
    std::vector<std::unique_ptr<BodyRec>> bodies_;         // registration order
    std::vector<std::unique_ptr<ColliderRec>> colliders_;  // registration order
    std::vector<std::unique_ptr<JointRec>> joints_;
    std::vector<PairState> pairs_, previous_;
    std::vector<RawContact> raw_;                     // scratch of collectEvents, reused
    std::vector<const btPersistentManifold*> ahead_;  // the step's predictive manifolds, sorted
    std::vector<BodyRec*> writeOrder_;
    std::unique_ptr<btCapsuleShape> controllerSweepShape_;
    uint32_t serial_ = 0;
    uint32_t stamp_ = 0;
    std::vector<const btDbvtNode*> nearestStack_;  // walkNearest's, kept warm
    std::vector<const btDbvtNode*> nearestKeep_;   // boxes walkNearest enters whatever the nearest hit
    std::vector<BodyRec*> unboxed_;                // bodies outside their broadphase box since the step

    friend struct Filter;
};

template <class Visit>
void Backend::walkNearest(const btVector3& from, const btVector3& to, const btVector3& boxMin,
                          const btVector3& boxMax, const btScalar& closest, Visit&& visit) {
    // The ray set-up of the library's single ray and sweep callbacks, value for value.
    btVector3 dir = to - from;
    dir.normalize();
    btVector3 inv;
    unsigned int signs[3];
    for (int k = 0; k < 3; ++k) {
        inv[k] = dir[k] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[k];
        signs[k] = inv[k] < btScalar(0);
    }
    const btScalar full = dir.dot(to - from);
    // A shape lies inside its broadphase box by at least the contact threshold, so one whose box
    // starts past the nearest hit meets the segment farther still; the slack keeps rounding out.
    const btScalar slack = btScalar(1e-4) * (full + btScalar(1));
    // A body the last step left outside its box may lie nearer than its box says: the boxes above
    // it are entered as the library would enter them, whatever the nearest hit so far.
    std::vector<const btDbvtNode*>& keep = nearestKeep_;
    keep.clear();
    for (BodyRec* b : unboxed_) {
        const btDbvtNode* leaf = static_cast<btDbvtProxy*>(b->body->getBroadphaseHandle())->leaf;
        btVector3 bounds[2] = {leaf->volume.Mins() - boxMax, leaf->volume.Maxs() - boxMin};
        btScalar tmin = 1, lambdaMin = 0;
        if (!btRayAabb2(from, inv, signs, bounds, tmin, lambdaMin, full)) continue;
        for (const btDbvtNode* n = leaf; n; n = n->parent) keep.push_back(n);
    }
    std::sort(keep.begin(), keep.end());
    std::vector<const btDbvtNode*>& stack = nearestStack_;
    const size_t base = stack.size();
    for (btDbvt* tree : {&broadphase_->m_sets[0], &broadphase_->m_sets[1]}) {
        if (!tree->m_root) continue;
        stack.push_back(tree->m_root);
        while (stack.size() > base) {
            const btDbvtNode* node = stack.back();
            stack.pop_back();
            if (closest == btScalar(0)) {
                stack.resize(base);
                return;
            }
            btVector3 bounds[2] = {node->volume.Mins() - boxMax, node->volume.Maxs() - boxMin};
            btScalar tmin = 1, lambdaMin = 0;
            const btScalar lambdaMax = std::min(full, closest * full + slack);
            // The list of kept boxes is searched last: most boxes the segment misses altogether.
            if (!btRayAabb2(from, inv, signs, bounds, tmin, lambdaMin, lambdaMax) &&
                (keep.empty() || !btRayAabb2(from, inv, signs, bounds, tmin, lambdaMin, full) ||
                 !std::binary_search(keep.begin(), keep.end(), node)))
                continue;
            if (node->isinternal()) {
                stack.push_back(node->childs[0]);
                stack.push_back(node->childs[1]);
            } else {
                visit(static_cast<btCollisionObject*>(
                    static_cast<btBroadphaseProxy*>(node->data)->m_clientObject));
            }
        }
    }
}

// Conversions.
inline btVector3 bt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion bt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vec3 rsv(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat rsq(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform btPose(const Vec3& p, const Quat& q) {
    return btTransform(bt(q), bt(p));
}

}  // namespace rs::physics_detail
