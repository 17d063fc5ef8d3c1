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

#include "platform/physics/detail/aabb_tree.h"
#include "platform/physics/detail/shape_cast.h"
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
    // The poses the object's broadphase box was last made for (its own, and the one the step
    // predicts); false until it has one, or after its shape changed.
    bool boxed = false;
    btTransform boxedAt = btTransform::getIdentity(), boxedAhead = btTransform::getIdentity();
    // A moving collider's own object (a character, a body's follower) gets a box with room to
    // move in, made again only when it leaves it: these are its bounds.
    btVector3 roomLo{0, 0, 0}, roomHi{0, 0, 0};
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
    // The query tree's view of the shape, refreshed whenever it moves (placeLeaf).
    int leaf = -1;            // in the query tree while the collider is in the world
    uint8_t tree = 0;         // which of the query trees (kStaticTree, kMovingTree, kFastTree)
    bool closedForm = false;  // a sphere, box or capsule, tested in closed form
    ConvexPose convex;        // where that shape stands
    btTransform shapePose = btTransform::getIdentity();  // the shape's world pose (a body member's: the
                                                         // body's and its place in it)
    btCollisionObject* holder = nullptr;                 // the library object the shape is part of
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
    btTransform leafPose = btTransform::getIdentity();  // the pose the members' query leaves were placed at
    // Out of the library's world and advanced by the engine's own sweep this step (a fast small
    // body under continuous collision: see advanceFastBodies).
    bool fast = false;
    bool jointed = false;  // a joint holds it (refreshJoints)
    // Put somewhere new since the last step's reports (setPosition, setRotation, its transform
    // written): its contacts begin anew at the next reports.
    bool teleported = false;
};

// The library's world, opened far enough to tell which contact points its continuous-collision
// pass made ahead of the motion (predictive contacts) from those of the shapes touching, and to
// leave alone the broadphase boxes of objects that did not move.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    const btAlignedObjectArray<btPersistentManifold*>& predictiveManifolds() const {
        return m_predictiveManifolds;
    }
    // The step's pass over the boxes: an object gets a new one only when it moved (or its
    // predicted pose did) since its box was made. A resting body, a character that stood still
    // and one whose move already boxed it are passed over.
    void updateAabbs() override;
    // Makes the object's box now and remembers the poses it was made for.
    void box(btCollisionObject& o);
    uint64_t boxesMade = 0;  // for the tests
};

class Backend {
public:
    explicit Backend(PhysicsWorld& world);
    ~Backend();

    PhysicsWorld& world() { return world_; }
    btDiscreteDynamicsWorld& dynamics() { return *dynamics_; }
    uint64_t boxesMade() const { return dynamics_->boxesMade; }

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
    // Fast small bodies under continuous collision (bullets, casings) are not stepped by the
    // library: each step the engine sweeps each one's sphere once through the query tree, moves
    // it to what it meets, answers the contact as the library's solver would (stop, or bounce by
    // the pair's bounciness, friction along the surface, an impulse on a dynamic body met) and
    // records the contact for the step's reports. They stay out of the library's broadphase and
    // its pair search. One that starts the step inside a sphere, box or capsule meets it where it
    // stands and is put out of it; one that slows down, starts inside a mesh or is held by a joint
    // goes back to the library for as long as that lasts.
    void advanceFastBodies(float dt);
    void collectEvents();
    void writeToEntities();
    void projectJoints();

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

    // The query tree: every registered collider's shape, kept where the library's world has it, in
    // three trees: static colliders (built again from the top now and then, so it keeps the best
    // shape), moving ones (kept up as they move) and the fast bodies' (which move every step; a
    // tree of their own keeps the others still, and fast bodies that never collide with one
    // another need not walk it). Queries, controller sweeps and fast bodies
    // walk both, nearest first, and test what they meet in closed form (spheres, boxes, capsules)
    // or with the library's narrow phase (meshes).
    // Trees none of whose colliders is on a layer of `layers` are passed over.
    template <class Visit>
    void overlapTree(const Vec3& lo, const Vec3& hi, uint32_t layers, Visit&& visit) {
        for (int t = 0; t < 3; ++t)
            if (layers & treeLayers_[t]) trees_[t].overlap(lo, hi, visit);
    }
    void placeLeaf(ColliderRec& c);
    void dropLeaf(ColliderRec& c);
    void placeBodyLeaves(BodyRec& b);
    // Bodies the step or a joint moved get their leaves placed again.
    void placeMovedBodies();

    // A cast in both forms: ours, and the library's for the shapes it alone can test (meshes).
    struct CastForm {
        Caster caster;
        const btConvexShape* shape = nullptr;  // null for a ray
        btTransform from, to;
        static CastForm ray(const Vec3& origin, const Vec3& dir, float length);
        // A library convex shape (a sphere, or a capsule along its own y) swept without turning.
        static CastForm sweep(const btConvexShape& shape, const btTransform& start, const Vec3& dir,
                              float length);
    };
    struct LeafHit {
        float distance = 0;
        Vec3 point{0}, normal{0};
        int triangle = -1;  // mesh colliders only
    };
    // The cast against one collider: true on a hit at a distance in [0, length]; `inside` when it
    // starts overlapping the shape (known for the closed-form shapes only).
    bool castLeaf(const CastForm& c, ColliderRec& rec, LeafHit& hit, bool& inside);
    // Nearest first: `visit(rec, best)` for the colliders whose boxes the cast enters no later
    // than `best`, which starts at the cast's length and which visit lowers on a confirmed hit.
    // Trees none of whose colliders is on a layer of `layers` are passed over, and the fast
    // bodies' with `withFast` false.
    template <class Visit>
    void castTree(const Caster& c, uint32_t layers, bool withFast, Visit&& visit) {
        const Vec3 from = (c.a + c.b) * 0.5f, extents = c.extents();
        float best = c.length;
        for (int t = 0; t < 3; ++t)
            if ((layers & treeLayers_[t]) && (withFast || t != kFastTree))
                trees_[t].cast(from, c.dir, extents, best, visit);
    }
    // The layers each tree's colliders are on, made exact at every step and syncTransforms(),
    // and widened as colliders are placed in between. (A collider whose entity changes layer
    // between steps counts under its old layer for this until then; the filter itself reads
    // the layer as it is.)
    void refreshTreeLayers();
    // Whether a library convex shape at `pose` touches the collider (the library's narrow phase).
    bool overlapLeaf(btCollisionObject& query, ColliderRec& rec);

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

    bool fastCandidate(const BodyRec& b) const;
    void takeOutOfLibrary(BodyRec& b);
    void putBackInLibrary(BodyRec& b);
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
    std::vector<RawContact> raw_;                          // scratch of collectEvents, reused
    std::vector<RawContact> fastContacts_;                 // the fast bodies' contacts of the step
    std::vector<std::pair<ColliderRec*, float>> crossed_;  // triggers a fast body's sweep enters, and where
    btSphereShape fastBall_{0.05f};                   // a fast body's ball, for the library's narrow phase
    std::vector<const btPersistentManifold*> ahead_;  // the step's predictive manifolds, sorted
    std::vector<BodyRec*> writeOrder_;
    bool anyTeleported_ = false;
    std::vector<uint32_t> restarted_;  // serials of the teleported bodies' colliders, sorted
    std::unique_ptr<btCapsuleShape> controllerSweepShape_;
    uint32_t serial_ = 0;
    uint32_t stamp_ = 0;
    static constexpr int kStaticTree = 0, kMovingTree = 1, kFastTree = 2;
    float lastStep_ = 1.0f / 60;  // the last step's length (fast bodies' boxes look ahead by it)
    AabbTree<ColliderRec*> trees_[3];
    uint32_t treeLayers_[3] = {0, 0, 0};

    friend struct Filter;
};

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
