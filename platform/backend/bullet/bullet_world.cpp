// Registration, stepping and contact collection of the Bullet world.
#include <algorithm>

#include "platform/backend/bullet/bullet_backend.h"
#include "platform/core/engine.h"

namespace rs::physics_detail {

namespace {
// The room a moving collider's broadphase box leaves around it.
constexpr float kBoxRoom = 0.15f;
}  // namespace

// Moving colliders with their own object get a box with spare room, so small moves cost no
// broadphase update. Static colliders, bodies and objects without an ObjInfo fall through to the
// library's exact box. boxesMade goes up only when a box is really handed over.
void DynamicsWorld::box(btCollisionObject& o) {
    auto* info = static_cast<ObjInfo*>(o.getUserPointer());
    if (info && info->collider && info->moving && o.getBroadphaseHandle()) {
        // The box the library would make (the shape's, grown by its contact threshold), inside
        // the room made last time, needs nothing: a character's step or two stays in it.
        btVector3 lo, hi;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
        const btVector3 reach(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
        lo -= reach;
        hi += reach;
        // The room fields mean nothing until boxed is set, so that flag is tested first. With a
        // top edge at x 2.00 the room ends at 2.15: a move of 0.1 reaches 2.10 and fits, a move of
        // 0.2 reaches 2.20 and makes a new box ending at 2.35, leaving the contact threshold
        // aside.
        const bool inRoom = info->boxed && info->roomLo.x() <= lo.x() && info->roomLo.y() <= lo.y() &&
                            info->roomLo.z() <= lo.z() && hi.x() <= info->roomHi.x() &&
                            hi.y() <= info->roomHi.y() && hi.z() <= info->roomHi.z();
        // The poses are noted even when the box stays as it is; otherwise updateAabbs would test
        // this object again on each step although it had not moved since.
        info->boxedAt = o.getWorldTransform();
        info->boxedAhead = o.getInterpolationWorldTransform();
        info->boxed = true;
        if (inRoom) return;
        const btVector3 room(kBoxRoom, kBoxRoom, kBoxRoom);
        info->roomLo = lo - room;
        info->roomHi = hi + room;
        getBroadphase()->setAabb(o.getBroadphaseHandle(), info->roomLo, info->roomHi, getDispatcher());
        ++boxesMade;
        return;
    }
    updateSingleAabb(&o);
    ++boxesMade;
    if (info) {
        info->boxedAt = o.getWorldTransform();
        info->boxedAhead = o.getInterpolationWorldTransform();
        info->boxed = true;
    }
}

// Stands in for the library's own box pass. An object whose two poses are exactly those of its
// last boxing is skipped, which is why a change of shape at an unchanged pose must clear
// info->boxed, as syncFromEntities does for moved compound children.
void DynamicsWorld::updateAabbs() {
    auto same = [](const btTransform& a, const btTransform& b) {
        return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
    };
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!getForceUpdateAllAabbs() && !o->isActive()) continue;  // the library's own rule
        const auto* info = static_cast<const ObjInfo*>(o->getUserPointer());
        // Both poses count because the library's box for a continuously swept body also covers its
        // interpolation pose; comparing the world pose alone could leave that part stale.
        if (info && info->boxed && same(info->boxedAt, o->getWorldTransform()) &&
            same(info->boxedAhead, o->getInterpolationWorldTransform()))
            continue;
        box(*o);
    }
}

namespace {

// Points farther apart than this do not count as touching (the library keeps points a little
// beyond contact so resting contacts stay stable), unless the solver pushed on them.
constexpr float kContactOffset = 0.01f;

float maxAbs3(const Vec3& s) {
    return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

// The collider entity's pose relative to the body entity's (rotation and translation; scale is
// baked into the shapes).
void relativeOf(const Transform& body, const Transform& collider, Vec3& p, Quat& q) {
    // The world offset is turned back into the body's axes. With the body turned 90 degrees about
    // y, a collider one unit along world x lies one unit along the body's z.
    Quat bodyInv = glm::inverse(body.rotation());
    p = bodyInv * (collider.position() - body.position());
    q = bodyInv * collider.rotation();
}

btTransform childPose(const Vec3& p, const Quat& q, const Transform& collider, const Vec3& center) {
    // The centre is given in the collider's own unscaled space, so it is scaled, then turned, then
    // added. A centre of (0, 1, 0) under a scale of 2 lands two units up the collider's own y
    // axis.
    return btPose(p + q * (center * collider.lossyScale()), q);
}

// Counts ancestors, so a root has depth 0 and its child 1. writeToEntities sorts by this to place
// parents first.
int depthOf(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

}  // namespace

Backend::Backend(PhysicsWorld& world) : world_(world) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The world keeps plain pointers to these four parts, so they have to be built before it and
    // outlive it.
    dynamics_ =
        std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    filter_.owner = this;
    // This callback replaces the library's group and mask test. That is why objects are added with
    // the default group and the all-inclusive mask: the real decision is made in objectsCollide.
    dynamics_->getPairCache()->setOverlapFilterCallback(&filter_);
    // Static objects are moved only by us, and we refresh their boxes when we do.
    dynamics_->setForceUpdateAllAabbs(false);
    dynamics_->setGravity(btVector3(0, -9.81f, 0));
    controllerSweepShape_ = std::make_unique<btCapsuleShape>(0.5f, 1.0f);
    // Moving shapes wear the tree down steadily; building it again costs about a change per
    // leaf, so it waits for many.
    trees_[kMovingTree].setPatience(16);
    trees_[kFastTree].setPatience(16);
}

Backend::~Backend() {
    // Everything still registered leaves the library's world before the world goes.
    for (auto& j : joints_)
        if (j->constraint) dynamics_->removeConstraint(j->constraint.get());
    // Components can outlive the backend, so their back pointers are cleared before the records
    // are freed. The same is done for colliders and bodies below.
    for (auto& j : joints_) j->joint->rec_ = nullptr;
    for (auto& c : colliders_) {
        if (c->object) dynamics_->removeCollisionObject(c->object.get());
        c->collider->rec_ = nullptr;
    }
    for (auto& b : bodies_) {
        // A fast body has already been taken out of the library's world while inWorld stays true,
        // so it must not be removed a second time.
        if (b->inWorld && !b->fast) dynamics_->removeRigidBody(b->body.get());
        b->rigidbody->rec_ = nullptr;
    }
    // Constraints refer to the rigid bodies they join, so the joint records are freed ahead of the
    // body records.
    joints_.clear();
    colliders_.clear();
    bodies_.clear();
}

// ---- filtering ----------------------------------------------------------------------------------

bool Backend::pairIgnored(uint32_t a, uint32_t b) const {
    if (ignored.empty()) return false;
    // Pairs are stored with the smaller serial first, so (9, 4) is looked up as (4, 9). The binary
    // search needs the ignored list to be kept sorted by that same order.
    auto key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    return std::binary_search(ignored.begin(), ignored.end(), key);
}

// Judges a pair of objects, not of single colliders. The Filter calls it when the broadphase is
// about to make a pair, so changing anything it reads has no effect on existing pairs until the
// object is taken out and added again.
bool Backend::objectsCollide(const ObjInfo& a, const ObjInfo& b) const {
    if (!a.solid || !b.solid) return false;
    // Without a trigger, at least one side must be dynamic: two kinematic or static objects could
    // not push each other. A trigger pair is looser and only needs one side that can move, as the
    // next line checks.
    if (!a.trigger && !b.trigger && !a.dynamic && !b.dynamic) return false;
    if ((a.trigger || b.trigger) && !a.moving && !b.moving) return false;
    // An object's owner is either the body it is or the body its collider follows. Comparing
    // owners keeps a trigger or mesh that rides on a body from touching that same body.
    const Rigidbody* ra = a.body ? a.body->rigidbody : a.collider ? a.collider->follows : nullptr;
    const Rigidbody* rb = b.body ? b.body->rigidbody : b.collider ? b.collider->follows : nullptr;
    if (ra && ra == rb) return false;
    if (!((world_.layerCollisionMask(a.layer) >> b.layer) & 1u)) return false;
    if (!ignored.empty()) {
        // Runs fn over the one collider of a standalone object, or over a body's members until fn
        // returns true. Nested below, it means a single ignored member pair rejects the whole
        // object pair.
        auto forEach = [](const ObjInfo& i, auto&& fn) {
            if (i.collider) return fn(i.collider->serial);
            if (i.body)
                for (const ColliderRec* c : i.body->colliders)
                    if (fn(c->serial)) return true;
            return false;
        };
        bool hit = forEach(
            a, [&](uint32_t sa) { return forEach(b, [&](uint32_t sb) { return pairIgnored(sa, sb); }); });
        if (hit) return false;
    }
    return true;
}

bool Backend::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const auto* a = owner->info(static_cast<btCollisionObject*>(p0->m_clientObject));
    const auto* b = owner->info(static_cast<btCollisionObject*>(p1->m_clientObject));
    // Objects that carry no ObjInfo are refused, so nothing pairs that the backend could not trace
    // back to a collider or body.
    return a && b && owner->objectsCollide(*a, *b);
}

void Backend::filterChanged() {
    // Pairs are only judged when they are made, so everything goes out and back in.
    for (auto& c : colliders_)
        if (c->object) {
            dynamics_->removeCollisionObject(c->object.get());
            dynamics_->addCollisionObject(c->object.get(), btBroadphaseProxy::DefaultFilter,
                                          btBroadphaseProxy::AllFilter);
        }
    for (auto& b : bodies_)
        if (b->inWorld) {
            // For a fast body this also ends the fast state: removeFromWorld clears the flag and
            // insertIntoWorld registers the body with the library again.
            removeFromWorld(*b);
            insertIntoWorld(*b);
        }
}

// Has the broadphase judge this collider's pairs afresh. A member of a body has no object of its
// own, so its whole body goes out and back in.
void Backend::refilter(ColliderRec& c) {
    if (c.object) {
        dynamics_->removeCollisionObject(c.object.get());
        dynamics_->addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter,
                                      btBroadphaseProxy::AllFilter);
        c.object->forceActivationState(c.info.moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    } else if (c.body && c.body->inWorld) {
        removeFromWorld(*c.body);
        insertIntoWorld(*c.body);
    }
}

ColliderRec* Backend::colliderOf(const btCollisionObject* o, int childIndex) const {
    const ObjInfo* i = info(o);
    if (!i) return nullptr;
    if (i->collider) return i->collider;
    if (!i->body || i->body->colliders.empty()) return nullptr;
    const auto& cs = i->body->colliders;
    // With a single shape there is no child to choose, so the index is not looked at. For a
    // compound, child i is colliders[i], an order that rebuildBody sets up.
    if (!i->body->compound) return cs[0];
    if (childIndex >= 0 && childIndex < static_cast<int>(cs.size()))
        return cs[static_cast<size_t>(childIndex)];
    // An index out of range, such as the -1 sweptChild returns when it finds nothing, falls back
    // to the oldest member.
    return cs[0];
}

// ---- shapes and placement -----------------------------------------------------------------------

void Backend::buildShape(ColliderRec& c) {
    Collider& col = *c.collider;
    Vec3 s = col.transform().lossyScale();
    // Remembered so that syncFromEntities can tell when the entity's scale has changed and the
    // shape has to be built again. Assigning c.shape below destroys the previous shape, so callers
    // must give the new one to the object or rebuild the body.
    c.scale = s;
    Vec3 a = glm::abs(s);
    c.meshArray.reset();
    switch (col.shape()) {
        case ColliderShape::Box: {
            // The library takes half extents, and the floor keeps a flat box from having no
            // thickness: a size of (2, 0, 1) at scale 1 gives (1, 0.0001, 0.5). Absolute scale
            // keeps a mirrored entity's extents positive.
            Vec3 he = glm::max(static_cast<BoxCollider&>(col).size() * 0.5f * a, Vec3(1e-4f));
            c.shape = std::make_unique<btBoxShape>(bt(he));
            break;
        }
        case ColliderShape::Sphere: {
            // A sphere cannot be stretched, so uneven scale uses its largest axis: radius 0.5
            // under scale (1, 2, 3) becomes 1.5.
            float r = static_cast<SphereCollider&>(col).radius() * maxAbs3(a);
            c.shape = std::make_unique<btSphereShape>(std::max(r, 1e-4f));
            break;
        }
        case ColliderShape::Capsule: {
            auto& cap = static_cast<CapsuleCollider&>(col);
            int d = cap.direction();
            // The radius follows the larger scale of the two axes across the capsule, while the
            // height follows the scale along it.
            float other = d == 0 ? std::max(a.y, a.z) : d == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
            float r = std::max(cap.radius() * other, 1e-4f);
            float h = cap.height() * a[d];
            // The library's capsule height leaves out the round caps. Height 2 with radius 0.5
            // gives a middle part of 1; height 0.8 with the same radius gives 0, which is a plain
            // ball of radius 0.5.
            float cyl = std::max(h - 2 * r, 0.0f);
            if (d == 0)
                c.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (d == 2)
                c.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
            else
                c.shape = std::make_unique<btCapsuleShape>(r, cyl);
            break;
        }
        case ColliderShape::Controller: {
            auto& cc = static_cast<CharacterController&>(col);
            float r = std::max(cc.radius() * std::max(a.x, a.z), 1e-4f);
            float cyl = std::max(cc.height() * a.y - 2 * r, 0.0f);
            c.shape = std::make_unique<btCapsuleShape>(r, cyl);
            break;
        }
        case ColliderShape::Mesh: {
            auto& mesh = static_cast<MeshCollider&>(col);
            const auto& v = mesh.vertices();
            const auto& t = mesh.triangles();
            // An empty shape keeps the record and its object usable when there is no complete
            // triangle to build from.
            if (v.empty() || t.size() < 3) {
                c.shape = std::make_unique<btEmptyShape>();
                break;
            }
            c.meshVertices.clear();
            c.meshVertices.reserve(v.size() * 3);
            for (const Vec3& p : v) {
                // Centre and scale are baked into the vertices, so setObjectPose adds no centre
                // offset for meshes. The signed scale is used here, unlike for the other shapes,
                // so a mirrored mesh stays mirrored.
                Vec3 q = (p + col.center()) * s;
                c.meshVertices.insert(c.meshVertices.end(), {q.x, q.y, q.z});
            }
            // A trailing incomplete triangle is cut off: 8 indices keep the first 6. The loop
            // after it points any index outside the vertex list at vertex 0, so the library does
            // not read past the array.
            c.meshIndices.assign(t.begin(), t.begin() + static_cast<long>(t.size() / 3 * 3));
            for (int& i : c.meshIndices)
                if (i < 0 || i >= static_cast<int>(v.size())) i = 0;
            // The library reads these two buffers in place and copies nothing. They belong to the
            // record and must not be resized or freed while the mesh shape is in use.
            c.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(c.meshIndices.size() / 3), c.meshIndices.data(),
                3 * static_cast<int>(sizeof(int)), static_cast<int>(v.size()), c.meshVertices.data(),
                3 * static_cast<int>(sizeof(float)));
            c.shape = std::make_unique<btBvhTriangleMeshShape>(c.meshArray.get(), true);
            break;
        }
        case ColliderShape::None:
            c.shape = std::make_unique<btEmptyShape>();
            break;
    }
}

// Places a collider that has its own object. The entity's pose goes into c.pos and c.rot, while
// the object gets the pose shifted by the scaled centre, so later comparisons must be made against
// the entity and not the object.
void Backend::setObjectPose(ColliderRec& c, const Vec3& pos, const Quat& rot) {
    c.pos = pos;
    c.rot = rot;
    Collider& col = *c.collider;
    Vec3 off = col.shape() == ColliderShape::Mesh ? Vec3(0) : col.center() * c.scale;
    // A controller stays upright whatever its entity's rotation.
    Quat q = col.shape() == ColliderShape::Controller ? Quat(1, 0, 0, 0) : rot;
    btTransform t = btPose(pos + q * off, q);
    c.object->setWorldTransform(t);
    // Both poses are set together, so the jump is not taken for motion between the last pose and
    // this one.
    c.object->setInterpolationWorldTransform(t);
    // When addOwnObject calls this the object is not registered yet and has no broadphase handle;
    // the library makes its first box on adding it. The leaf is likewise refreshed here only once
    // it exists.
    if (c.object->getBroadphaseHandle()) dynamics_->box(*c.object);
    if (c.leaf >= 0) placeLeaf(c);
}

// Gives a collider its own collision object when it cannot be part of a body's compound: static
// scenery, triggers, meshes and controllers. c.follows and c.shape must be set before the call,
// since both are read here.
void Backend::addOwnObject(ColliderRec& c) {
    Collider& col = *c.collider;
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.info = ObjInfo{};
    c.info.collider = &c;
    c.info.layer = c.layer = col.entity().layer();
    c.info.moving = c.follows != nullptr || col.shape() == ColliderShape::Controller;
    c.info.trigger = col.isTrigger();
    // A follower takes part in contacts only while its body detects collisions. bodyChanged
    // updates this flag directly when that setting changes.
    c.info.solid = !(c.follows && !c.follows->detectCollisions());
    c.object->setUserPointer(&c.info);
    int flags = c.info.moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    // A trigger still gets contact points, which collectEvents turns into events, but the solver
    // does not push on them.
    if (c.info.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    c.object->setFriction(col.friction());
    c.object->setRestitution(col.bounciness());
    Transform& t = col.transform();
    setObjectPose(c, t.position(), t.rotation());
    dynamics_->addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter,
                                  btBroadphaseProxy::AllFilter);
    // A sleeping state makes updateAabbs pass over static objects, so their boxes are refreshed
    // through setObjectPose instead. Moving ones are kept awake because their pose is set from
    // outside and the library must not put them to sleep.
    c.object->forceActivationState(c.info.moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    placeLeaf(c);
}

void Backend::removeOwnObject(ColliderRec& c) {
    if (!c.object) return;
    // The leaf and the registration both refer to the object, so they go before it is destroyed.
    dropLeaf(c);
    dynamics_->removeCollisionObject(c.object.get());
    c.object.reset();
}

namespace {
bool compoundable(const Collider& c) {
    // The flag that turns off contact response belongs to a whole object, so a trigger cannot
    // share one with solid parts. Mesh colliders use a triangle shape the library does not
    // simulate as a moving dynamic body, so they stay out as well.
    if (c.isTrigger()) return false;
    ColliderShape s = c.shape();
    return s == ColliderShape::Box || s == ColliderShape::Sphere || s == ColliderShape::Capsule;
}
}  // namespace

void Backend::addCollider(Collider& col) {
    if (col.rec_) return;
    auto rec = std::make_unique<ColliderRec>();
    ColliderRec& c = *rec;
    c.collider = &col;
    // Serials only go up, which makes them a stable key for contact pairs and ignores, and a fixed
    // order for a body's members.
    c.serial = ++serial_;
    col.rec_ = &c;
    colliders_.push_back(std::move(rec));
    buildShape(c);

    // A controller is its entity's body: a rigid body beside it stays dormant meanwhile.
    if (col.shape() == ColliderShape::Controller)
        if (auto* rb = col.entity().getComponent<Rigidbody>(); rb && rb->rec_) removeBody(*rb);

    Rigidbody* att = col.attachedRigidbody();
    BodyRec* b = recordOf(att);
    if (b && compoundable(col) && col.shape() != ColliderShape::Controller) {
        c.body = b;
        // Members stay sorted by serial. A new collider goes last, but one that rejoins through
        // colliderChanged can land between others: serial 5 goes between 3 and 8. Child indices
        // and the choice of surface material depend on this order.
        auto it = std::lower_bound(
            b->colliders.begin(), b->colliders.end(), &c,
            [](const ColliderRec* x, const ColliderRec* y) { return x->serial < y->serial; });
        b->colliders.insert(it, &c);
        rebuildBody(*b);
    } else {
        if (att && !att->isKinematic() && col.shape() == ColliderShape::Mesh)
            world_.engine().log().warning(
                "MeshCollider on \"{}\" cannot move with a dynamic body; it stays in place",
                col.entity().path());
        // A null value here means static scenery; otherwise the object is kinematic and goes where
        // its entity goes.
        c.follows = att;
        addOwnObject(c);
    }
}

void Backend::removeCollider(Collider& col) {
    ColliderRec* c = col.rec_;
    if (!c) return;
    col.rec_ = nullptr;
    // With the remembered pairs gone, the next collectEvents raises no Exit for this collider and
    // keeps no reference to it.
    dropPairsOf(c->serial);
    if (c->body) {
        BodyRec* b = c->body;
        dropLeaf(*c);
        // The body is rebuilt without this member before the record is erased, because its shape
        // still hangs in the body until then.
        std::erase(b->colliders, c);
        c->body = nullptr;
        rebuildBody(*b);
    }
    removeOwnObject(*c);
    bool controller = col.shape() == ColliderShape::Controller;
    Entity& e = col.entity();
    std::erase_if(colliders_, [c](const std::unique_ptr<ColliderRec>& p) { return p.get() == c; });
    // While the controller existed, addBody refused a rigid body on this entity. With the
    // controller's record gone, an enabled one can be registered now.
    if (controller)
        if (auto* rb = e.getComponent<Rigidbody>(); rb && !rb->rec_ && rb->isActiveAndEnabled()) addBody(*rb);
}

void Backend::colliderChanged(Collider& col) {
    if (!col.rec_) return;
    // Keeping the record keeps the serial, so a touching pair stays one pair.
    ColliderRec* c = col.rec_;
    if (c->body) {
        BodyRec* b = c->body;
        // A collider that still fits in a compound keeps its place in the body, so only its shape
        // and the body are made again. Otherwise it leaves the body first and is placed anew
        // below, perhaps as an object of its own.
        if (compoundable(col)) {
            buildShape(*c);
            rebuildBody(*b);
            return;
        }
        dropLeaf(*c);
        std::erase(b->colliders, c);
        c->body = nullptr;
        rebuildBody(*b);
    }
    removeOwnObject(*c);
    buildShape(*c);
    Rigidbody* att = col.attachedRigidbody();
    BodyRec* b = recordOf(att);
    if (b && compoundable(col)) {
        c->body = b;
        auto it = std::lower_bound(
            b->colliders.begin(), b->colliders.end(), c,
            [](const ColliderRec* x, const ColliderRec* y) { return x->serial < y->serial; });
        b->colliders.insert(it, c);
        rebuildBody(*b);
    } else {
        c->follows = att;
        addOwnObject(*c);
    }
}

void Backend::reattachSubtree(Entity& root) {
    for (Collider* c : root.getComponentsInChildren<Collider>())
        if (c->rec_) colliderChanged(*c);
}

// ---- bodies -------------------------------------------------------------------------------------

void Backend::removeFromWorld(BodyRec& b) {
    if (!b.inWorld) return;
    for (ColliderRec* c : b.colliders) dropLeaf(*c);
    // A fast body is marked inWorld but is not registered with the library, so only its flag is
    // cleared. Afterwards the body counts as an ordinary one that insertIntoWorld can register.
    if (b.fast)
        b.fast = false;  // out of the library's world already
    else
        dynamics_->removeRigidBody(b.body.get());
    b.inWorld = false;
}

void Backend::insertIntoWorld(BodyRec& b) {
    if (b.inWorld) return;
    dynamics_->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    if (b.kinematic) b.body->forceActivationState(DISABLE_DEACTIVATION);
    // Adding a body is the point where the library can hand it the world's gravity, so a body
    // without gravity has it zeroed again afterwards.
    if (!b.rigidbody->useGravity()) b.body->setGravity(btVector3(0, 0, 0));
    placeBodyLeaves(b);
}

void Backend::rebuildBody(BodyRec& b) {
    // The library sorts a body by its flags, mass and shape when it is added, so all of them are
    // changed while the body is out of the world and insertIntoWorld comes last.
    removeFromWorld(b);
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& body = *b.body;
    btCollisionShape* shape = nullptr;
    b.compound.reset();
    if (b.colliders.empty()) {
        // A rigid body must have some shape even without colliders. The placeholder supplies
        // inertia, while solid and queryable are false below so that it is neither touched nor
        // found.
        shape = b.placeholder.get();
    } else if (b.colliders.size() == 1 && &b.colliders[0]->collider->entity() == &rb.entity() &&
               b.colliders[0]->collider->center() == Vec3(0)) {
        // The collider shares the body's pose and has no offset, so its shape can be used
        // directly. That saves a compound and leaves a convex shape, which the continuous sweep
        // needs.
        shape = b.colliders[0]->shape.get();
        b.colliders[0]->child = 0;
    } else {
        // No tree of its own: few children, and a tree walk would allocate during queries.
        b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.colliders.size()));
        for (size_t i = 0; i < b.colliders.size(); ++i) {
            ColliderRec* c = b.colliders[i];
            // Members keep their pose relative to the body, to see limbs that move against it.
            relativeOf(rb.transform(), c->collider->transform(), c->pos, c->rot);
            b.compound->addChildShape(
                childPose(c->pos, c->rot, c->collider->transform(), c->collider->center()), c->shape.get());
            c->child = static_cast<int>(i);
        }
        shape = b.compound.get();
    }
    body.setCollisionShape(shape);

    b.kinematic = rb.isKinematic();
    b.info = ObjInfo{};
    b.info.body = &b;
    b.info.moving = true;
    b.info.dynamic = !b.kinematic;
    b.info.layer = b.layer = rb.entity().layer();
    b.info.solid = rb.detectCollisions() && !b.colliders.empty();
    b.info.queryable = !b.colliders.empty();
    body.setUserPointer(&b.info);

    // The three flags this method decides are cleared first, so a body changing from kinematic to
    // dynamic does not keep the old state; other flags are left alone.
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (!b.info.solid) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (b.kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        body.setMassProps(0, btVector3(0, 0, 0));
        // The library reads a kinematic body's pose from its motion state and works out its
        // velocity from the change. Starting the target at the current pose keeps the rebuild from
        // looking like a move.
        b.motion.target = body.getWorldTransform();
        body.setMotionState(&b.motion);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body.setCollisionFlags(flags);
        body.setMotionState(nullptr);
        // The library treats zero mass as immovable, so a dynamic body keeps a tiny one at least.
        float mass = std::max(rb.mass(), 1e-6f);
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        // activate() does not lift the stay-awake state a kinematic body was given, so the state
        // is forced first. Without this, a body turned dynamic could not fall asleep any more.
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    body.updateInertiaTensor();
    int k = rb.constraints();
    // A factor of 0 cancels motion along that axis: freezing only the y position gives (1, 0, 1).
    // Rotation works the same way about each axis.
    body.setLinearFactor(
        btVector3(k & kFreezePositionX ? 0 : 1, k & kFreezePositionY ? 0 : 1, k & kFreezePositionZ ? 0 : 1));
    body.setAngularFactor(
        btVector3(k & kFreezeRotationX ? 0 : 1, k & kFreezeRotationY ? 0 : 1, k & kFreezeRotationZ ? 0 : 1));
    if (rb.useGravity())
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(rb.useGravity() ? dynamics_->getGravity() : btVector3(0, 0, 0));
    body.setDamping(0, 0);  // drag is applied by step(), in the common engine's form
    if (rb.collisionDetection() == CollisionDetection::Continuous && !b.colliders.empty()) {
        btVector3 lo, hi;
        shape->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 ext = (hi - lo) * 0.5f;
        float m = std::min({ext.x(), ext.y(), ext.z()});
        // The sweep starts once a step moves the body farther than half its narrowest half extent.
        // Half extents of (0.1, 0.1, 0.5) give a threshold of 0.05 and a swept radius of 0.1.
        body.setCcdMotionThreshold(m * 0.5f);
        // The sweep stands in for the shape: a box, sphere or capsule centred on the body holds
        // a ball as wide as its narrowest extent, so a sphere sweeps as itself and a bullet that
        // grazes a figure with its rim still meets it. (The library sweeps convex shapes only; a
        // compound gets no sweep at all.)
        body.setCcdSweptSphereRadius(b.compound ? m * 0.8f : m);
    } else {
        body.setCcdMotionThreshold(0);
        body.setCcdSweptSphereRadius(0);
    }
    if (!b.colliders.empty()) {
        // A body has one surface material, so the member with the lowest serial decides friction
        // and bounce for all of them.
        body.setFriction(b.colliders[0]->collider->friction());
        body.setRestitution(b.colliders[0]->collider->bounciness());
    }
    insertIntoWorld(b);
}

void Backend::addBody(Rigidbody& rb) {
    if (rb.rec_) return;
    // An active controller already stands for this entity, so the rigid body stays without a
    // record until removeCollider adds it back.
    if (auto* cc = rb.entity().getComponent<CharacterController>(); cc && cc->rec_) return;
    auto rec = std::make_unique<BodyRec>();
    BodyRec& b = *rec;
    b.rigidbody = &rb;
    b.serial = ++serial_;
    Transform& t = rb.transform();
    b.pos = t.position();
    b.rot = t.rotation();
    b.scale = t.lossyScale();
    b.placeholder = std::make_unique<btSphereShape>(0.05f);
    btRigidBody::btRigidBodyConstructionInfo ci(std::max(rb.mass(), 1e-6f), nullptr, b.placeholder.get());
    b.body = std::make_unique<btRigidBody>(ci);
    btTransform pose = btPose(b.pos, b.rot);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.motion.target = pose;
    // The record must be reachable before reattachSubtree runs, because colliders find their body
    // through it.
    rb.rec_ = &b;
    bodies_.push_back(std::move(rec));
    reattachSubtree(rb.entity());
    // If no collider joined the body above, nothing has inserted it into the world yet; this call
    // settles its shape, mass and registration in either case.
    rebuildBody(b);
    if (!b.kinematic) {
        // These are the velocities removeBody saved, or ones set while there was no record. They
        // are applied after the rebuild, and only to a dynamic body.
        b.body->setLinearVelocity(bt(rb.restVelocity_));
        b.body->setAngularVelocity(bt(rb.restAngularVelocity_));
    }
    refreshJoints();
}

void Backend::removeBody(Rigidbody& rb) {
    BodyRec* b = rb.rec_;
    if (!b) {
        // A dormant body (under a controller) may still be followed by the controller.
        for (auto& c : colliders_)
            if (c->follows == &rb) c->follows = nullptr, colliderChanged(*c->collider);
        return;
    }
    rb.restVelocity_ = b->kinematic ? Vec3(0) : rsv(b->body->getLinearVelocity());
    rb.restAngularVelocity_ = b->kinematic ? Vec3(0) : rsv(b->body->getAngularVelocity());
    // refreshJoints judges joints by this pointer, so it is cleared first; the constraints on this
    // body are then seen as invalid and dropped while the body still exists.
    rb.rec_ = nullptr;
    refreshJoints();  // constraints on this body go before it does
    removeFromWorld(*b);
    // Work goes on with a copy, and each member's body pointer is cleared, so that colliderChanged
    // does not reach back into the record being removed.
    std::vector<ColliderRec*> members = b->colliders;
    for (ColliderRec* c : members) c->body = nullptr;
    b->colliders.clear();
    std::unique_ptr<BodyRec> keep;
    for (auto& p : bodies_)
        if (p.get() == b) keep = std::move(p);
    std::erase_if(bodies_, [](const std::unique_ptr<BodyRec>& p) { return !p; });
    // The colliders find their place again: static, a follower, or a body further up.
    for (ColliderRec* c : members) colliderChanged(*c->collider);
    for (auto& c : colliders_)
        if (c->follows == &rb) c->follows = nullptr, colliderChanged(*c->collider);
}

void Backend::bodyChanged(BodyRec& b) {
    bool wasKinematic = b.kinematic;
    rebuildBody(b);
    // Velocities left from the kinematic phase came from following a target, so a body that turns
    // dynamic starts at rest.
    if (wasKinematic && !b.kinematic) {
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
    }
    for (auto& c : colliders_)
        if (c->follows == b.rigidbody) c->info.solid = b.rigidbody->detectCollisions();
}

void Backend::setBodyPose(BodyRec& b, const Vec3& pos, const Quat& rot) {
    btTransform t = btPose(pos, rot);
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    // The target, the stored pose and both library poses change together. A stale target would
    // pull a kinematic body back, and a stale stored pose would make syncFromEntities see another
    // move.
    b.motion.target = t;
    b.pos = pos;
    b.rot = rot;
    if (b.inWorld) {
        // A fast body is outside the library's world and has no box there, but its leaves are
        // still placed for queries.
        if (!b.fast) dynamics_->box(*b.body);
        placeBodyLeaves(b);
    }
    if (!b.kinematic) {
        b.body->activate(true);
        // A dynamic body set down somewhere else is a new arrival there: a pooled bullet fired
        // again into the collider it last hit must hear that hit, not a continuing touch.
        b.teleported = true;
        anyTeleported_ = true;
    }
}

// ---- joints -------------------------------------------------------------------------------------

void Backend::addJoint(CharacterJoint& j) {
    if (j.rec_) return;
    auto rec = std::make_unique<JointRec>();
    rec->joint = &j;
    j.rec_ = rec.get();
    joints_.push_back(std::move(rec));
    refreshJoints();
}

void Backend::removeJoint(CharacterJoint& j) {
    JointRec* r = j.rec_;
    if (!r) return;
    if (r->constraint) dynamics_->removeConstraint(r->constraint.get());
    j.rec_ = nullptr;
    std::erase_if(joints_, [r](const std::unique_ptr<JointRec>& p) { return p.get() == r; });
}

// Brings constraints in line with the bodies that exist now. It can be called at any time: a joint
// that is still right is left alone, one whose bodies went or changed is dropped, and one that was
// waiting for a body is built.
void Backend::refreshJoints() {
    for (auto& jp : joints_) {
        JointRec& r = *jp;
        CharacterJoint& j = *r.joint;
        Rigidbody* own = j.entity().getComponent<Rigidbody>();
        BodyRec* ba = own && own->isActiveAndEnabled() ? own->rec_ : nullptr;
        Rigidbody* other = j.connectedBody();
        BodyRec* bb = other ? other->rec_ : nullptr;
        // No connected body means the joint hangs in the world, which is valid. A connected body
        // without a record is not, so the joint waits until that body is added and this runs
        // again.
        bool valid = ba && (!other || bb) && ba != bb;
        btRigidBody* a = ba ? ba->body.get() : nullptr;
        btRigidBody* b = bb ? bb->body.get() : nullptr;
        if (r.constraint && (!valid || r.a != a || r.b != b)) {
            dynamics_->removeConstraint(r.constraint.get());
            r.constraint.reset();
        }
        if (!valid || r.constraint) continue;
        // A joint's bodies are the library's to solve.
        putBackInLibrary(*ba);
        if (bb) putBackInLibrary(*bb);
        Vec3 x = glm::length(j.axis()) > 1e-6f ? glm::normalize(j.axis()) : Vec3(1, 0, 0);
        // Takes out the part of the swing axis that runs along the twist axis, leaving the two at
        // right angles. If nothing is left, a substitute is chosen: with both axes at (0, 1, 0), y
        // becomes (0, 0, -1).
        Vec3 y = j.swingAxis() - x * glm::dot(j.swingAxis(), x);
        if (glm::length(y) < 1e-6f)
            y = std::fabs(x.y) < 0.9f ? glm::cross(Vec3(0, 0, 1), x) : glm::cross(x, Vec3(1, 0, 0));
        y = glm::normalize(y);
        Vec3 z = glm::cross(x, y);
        // The matrix is filled row by row, so the three joint axes end up as its columns.
        btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
        // The library's bodies carry no scale, so the anchor is scaled here to stay at the same
        // spot on the entity.
        btTransform frameA(basis, bt(j.anchor() * j.transform().lossyScale()));
        if (b) {
            // Expresses the joint's present world frame in the other body's space, so both frames
            // coincide at creation and the solver does not snap the bodies together.
            btTransform frameB = b->getWorldTransform().inverse() * a->getWorldTransform() * frameA;
            r.constraint = std::make_unique<btConeTwistConstraint>(*a, *b, frameA, frameB);
        } else {
            r.constraint = std::make_unique<btConeTwistConstraint>(*a, frameA);
        }
        // The constraint has one twist limit for both directions, so the wider one is used: limits
        // of -20 and 70 allow 70 degrees either way.
        float twist = std::max(std::fabs(j.lowTwistLimit()), std::fabs(j.highTwistLimit()));
        r.constraint->setLimit(j.swing2Limit() * math::kDegToRad, j.swing1Limit() * math::kDegToRad,
                               twist * math::kDegToRad);
        r.a = a;
        r.b = b;
        // The last argument turns off collision between the two joined bodies.
        dynamics_->addConstraint(r.constraint.get(), true);
    }
    // The marks are rebuilt from nothing, since a body can hang on several joints and the loss of
    // one does not tell whether others remain.
    for (auto& bp : bodies_) bp->jointed = false;
    for (auto& jp : joints_)
        if (jp->constraint)
            for (btRigidBody* body : {jp->a, jp->b})
                if (body) static_cast<ObjInfo*>(body->getUserPointer())->body->jointed = true;
}

void Backend::projectJoints() {
    for (auto& jp : joints_) {
        JointRec& r = *jp;
        if (!r.constraint || !r.joint->enableProjection()) continue;
        BodyRec* ba = static_cast<ObjInfo*>(r.a->getUserPointer())->body;
        if (!ba || ba->kinematic) continue;
        btVector3 pa = r.a->getWorldTransform() * r.constraint->getAFrame().getOrigin();
        btVector3 pb = r.b ? r.b->getWorldTransform() * r.constraint->getBFrame().getOrigin()
                           : r.constraint->getBFrame().getOrigin();
        // Once the gap between the anchors exceeds the allowed distance, the whole gap is closed,
        // not just the excess: with 0.1 allowed, a gap of 0.25 moves the joint's own body by 0.25.
        // Rotation and velocity are left as they are.
        btVector3 d = pb - pa;
        if (d.length() <= r.joint->projectionDistance()) continue;
        btTransform t = r.a->getWorldTransform();
        t.setOrigin(t.getOrigin() + d);
        r.a->setWorldTransform(t);
        r.a->setInterpolationWorldTransform(t);
    }
}

// ---- stepping -----------------------------------------------------------------------------------

void Backend::syncFromEntities() {
    for (auto& cp : colliders_) {
        ColliderRec& c = *cp;
        // Members of a body have no object of their own and are handled with their body in the
        // second loop.
        if (c.body) continue;
        Entity& e = c.collider->entity();
        const Transform& t = e.transform();
        if (e.layer() != c.layer) {
            c.layer = c.info.layer = e.layer();
            // Layers are judged when a pair is made, so the object is added again for its new
            // layer to count.
            dynamics_->removeCollisionObject(c.object.get());
            dynamics_->addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter,
                                          btBroadphaseProxy::AllFilter);
            c.object->forceActivationState(c.info.moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        }
        if (t.lossyScale() != c.scale) {
            buildShape(c);
            c.object->setCollisionShape(c.shape.get());
            setObjectPose(c, t.position(), t.rotation());
            continue;
        }
        Vec3 p = t.position();
        Quat q = t.rotation();
        // The comparison is exact on purpose: an entity that was not moved reads back the same
        // values, and the object is left untouched.
        if (p != c.pos || q != c.rot) setObjectPose(c, p, q);
    }
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        Entity& e = b.rigidbody->entity();
        const Transform& t = e.transform();
        bool rebuild = e.layer() != b.layer;
        for (ColliderRec* c : b.colliders)
            if (c->collider->transform().lossyScale() != c->scale) {
                buildShape(*c);
                rebuild = true;
            }
        if (rebuild) {
            rebuildBody(b);
        } else if (b.compound) {
            // Children that moved against the body (an animated limb) move in the compound.
            bool moved = false;
            for (ColliderRec* c : b.colliders) {
                const Transform& ct = c->collider->transform();
                Vec3 rp;
                Quat rq;
                relativeOf(t, ct, rp, rq);
                if (rp != c->pos || rq != c->rot) {
                    c->pos = rp;
                    c->rot = rq;
                    // Passing false puts off the compound's bounds; they are recalculated once
                    // below after the moved children have been placed, not once per child.
                    b.compound->updateChildTransform(c->child, childPose(rp, rq, ct, c->collider->center()),
                                                     false);
                    moved = true;
                }
            }
            if (moved) {
                b.compound->recalculateLocalAabb();
                b.info.boxed = false;  // the same pose, another shape
                if (b.inWorld) placeBodyLeaves(b);
            }
        }
        Vec3 p = t.position();
        Quat q = t.rotation();
        if (b.kinematic) {
            // A pending move target takes precedence over the entity's pose, which would otherwise
            // overwrite the requested move before the step uses it.
            if (!b.hasMoveTarget) {
                b.motion.target = btPose(p, q);
                b.pos = p;
                b.rot = q;
            }
        } else if (p != b.pos || q != b.rot) {
            // writeToEntities stores what the entity read back, so a difference here means that
            // something else moved the entity, and the body is teleported to it.
            setBodyPose(b, p, q);
        }
        // Kept for contact reports: after the step the solver has already changed the velocity,
        // and the impact speed would be lost.
        b.preStepVelocity = rsv(b.body->getLinearVelocity());
    }
    refreshTreeLayers();
}

void Backend::step(float dt) {
    // Drag in the common engine's form, v / (1 + drag dt), so scene values mean the same here.
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        if (b.kinematic || !b.body->isActive()) continue;
        float d = b.rigidbody->drag(), ad = b.rigidbody->angularDrag();
        // A speed of 10 with drag 2 and a step of 0.02 becomes 10 / 1.04, about 9.62. The divisor
        // is at least 1, so even strong drag cannot turn the motion around.
        if (d > 0) b.body->setLinearVelocity(b.body->getLinearVelocity() * (1.0f / (1.0f + dt * d)));
        if (ad > 0) b.body->setAngularVelocity(b.body->getAngularVelocity() * (1.0f / (1.0f + dt * ad)));
    }
    advanceFastBodies(dt);
    // Zero substeps makes the library advance by exactly dt, without saving up time or
    // interpolating between steps. Pacing is left to the caller.
    if (dt > 0) dynamics_->stepSimulation(dt, 0, dt);
    ++steps;
}

void Backend::writeToEntities() {
    // Parents before children, so a body's entity is placed before the bodies under it.
    writeOrder_.clear();
    // Only the bodies that move their entity take part: a frozen ragdoll's bones (kinematic,
    // following their animated entities) would only be sorted to be skipped.
    for (auto& bp : bodies_)
        if (bp->kinematic ? bp->hasMoveTarget : bp->body->isActive()) writeOrder_.push_back(bp.get());
    // Bodies of equal depth go by serial, which keeps the write order the same from run to run.
    std::sort(writeOrder_.begin(), writeOrder_.end(), [](const BodyRec* x, const BodyRec* y) {
        int dx = depthOf(x->rigidbody->transform()), dy = depthOf(y->rigidbody->transform());
        return dx != dy ? dx < dy : x->serial < y->serial;
    });
    for (BodyRec* b : writeOrder_) {
        Transform& t = b->rigidbody->transform();
        if (b->kinematic) {
            if (!b->hasMoveTarget) continue;
            // A move request lasts for one step; after this the kinematic body follows its entity
            // again.
            b->hasMoveTarget = false;
            t.setPositionAndRotation(rsv(b->motion.target.getOrigin()), rsq(b->motion.target.getRotation()));
        } else {
            if (!b->body->isActive()) continue;
            const btTransform& w = b->body->getWorldTransform();
            Vec3 p = rsv(w.getOrigin());
            Quat q = rsq(w.getRotation());
            if (p == b->pos && q == b->rot) continue;
            t.setPositionAndRotation(p, q);
        }
        // Keep what the entity reads back, so the next step does not take it for a teleport.
        b->pos = t.position();
        b->rot = t.rotation();
    }
}

Vec3 Backend::velocityOf(const ObjInfo& i) const {
    // A dynamic body reports its speed from before the step. A kinematic one reports the speed the
    // library worked out from its motion during the step.
    if (i.body) return i.body->kinematic ? rsv(i.body->body->getLinearVelocity()) : i.body->preStepVelocity;
    if (!i.collider) return Vec3(0);
    if (i.collider->collider->shape() == ColliderShape::Controller)
        return static_cast<CharacterController*>(i.collider->collider)->velocity();
    if (Rigidbody* f = i.collider->follows; f && f->rec_) return f->rec_->preStepVelocity;
    return Vec3(0);
}

void Backend::dropPairsOf(uint32_t serial) {
    // erase_if keeps the remaining entries in order, which matters because previous_ is walked and
    // ignored is searched as a sorted list.
    std::erase_if(previous_, [serial](const PairState& p) { return p.a == serial || p.b == serial; });
    // Serials are never handed out again, so an ignore naming one would only pile up: every
    // shot a gun fires adds one.
    std::erase_if(ignored, [serial](const std::pair<uint32_t, uint32_t>& p) {
        return p.first == serial || p.second == serial;
    });
}

int Backend::sweptChild(const btCollisionObject& mover, const btCollisionObject& hit,
                        const btManifoldPoint& p) const {
    // The library keeps the object its sweep met, not the part of a compound: sweep again against
    // that object alone, from where the mover started to a little past where it met it.
    struct Nearest : btCollisionWorld::ConvexResultCallback {
        int child = -1;
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
            if (r.m_hitFraction < m_closestHitFraction) {
                m_closestHitFraction = r.m_hitFraction;
                child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            }
            return m_closestHitFraction;
        }
    } nearest;
    const btScalar radius = mover.getCcdSweptSphereRadius();
    btSphereShape ball(radius);
    const btVector3 from = p.m_positionWorldOnA;
    // The sweep ends the ball's radius plus 0.05 beyond the meeting point, against the surface
    // normal, so a part that was just touched is surely crossed. A radius of 0.1 goes 0.15
    // farther.
    btVector3 past = p.m_positionWorldOnB - p.m_normalWorldOnB * (radius + btScalar(0.05));
    btTransform a(btMatrix3x3::getIdentity(), from), b(btMatrix3x3::getIdentity(), past);
    btCollisionWorld::objectQuerySingle(&ball, a, b, const_cast<btCollisionObject*>(&hit),
                                        hit.getCollisionShape(), hit.getWorldTransform(), nearest,
                                        dynamics_->getDispatchInfo().m_allowedCcdPenetration);
    return nearest.child;
}

void Backend::collectEvents() {
    using Raw = RawContact;
    std::vector<Raw>& raw = raw_;
    raw.clear();
    // A fast body's contact is found ahead of its motion by the continuous-collision pass, as a
    // point still apart from the other shape. The solver stops or turns the body on it within
    // the step, and the shapes may never overlap at a step's end (a bullet glancing off a
    // figure), so a point the solver pushed on counts as touching wherever it lies.
    ahead_.clear();
    for (int k = 0; k < dynamics_->predictiveManifolds().size(); ++k)
        ahead_.push_back(dynamics_->predictiveManifolds()[k]);
    // Sorted by address, so that each manifold below can be checked with a binary search.
    std::sort(ahead_.begin(), ahead_.end());
    const int n = dispatcher_->getNumManifolds();
    for (int m = 0; m < n; ++m) {
        btPersistentManifold* man = dispatcher_->getManifoldByIndexInternal(m);
        const int np = man->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = man->getBody0();
        const btCollisionObject* o1 = man->getBody1();
        const ObjInfo* i0 = info(o0);
        const ObjInfo* i1 = info(o1);
        if (!i0 || !i1 || !i0->solid || !i1->solid) continue;
        const bool ahead = !ahead_.empty() && std::binary_search(ahead_.begin(), ahead_.end(), man);
        Vec3 v0 = velocityOf(*i0), v1 = velocityOf(*i1);
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& p = man->getContactPoint(k);
            // Points 0.02 apart count only if the solver pushed on them, while points 0.005 apart
            // count even without a push.
            if (p.getDistance() > kContactOffset && p.getAppliedImpulse() <= 0) continue;
            // A predictive point's body 0 is the swept body (always a single convex shape); its
            // body 1 may be a compound, whose part the point does not name.
            const int child1 = ahead && i1->body && i1->body->compound ? sweptChild(*o0, *o1, p) : p.m_index1;
            ColliderRec* c0 = colliderOf(o0, p.m_index0);
            ColliderRec* c1 = colliderOf(o1, child1);
            if (!c0 || !c1 || c0 == c1 || pairIgnored(c0->serial, c1->serial)) continue;
            // The collider with the lower serial comes first, whichever way round the library has
            // them, so one pair has one key from step to step. The normal and relative velocity
            // are flipped to match.
            bool swap = c1->serial < c0->serial;
            Raw r;
            r.ca = swap ? c1 : c0;
            r.cb = swap ? c0 : c1;
            r.a = r.ca->serial;
            r.b = r.cb->serial;
            // Keeps the order of collection within a pair, because std::sort alone may reorder
            // equal entries.
            r.seq = static_cast<uint32_t>(raw.size());
            r.trigger = i0->trigger || i1->trigger;
            // The library's normal points from body 1 towards body 0.
            Vec3 normal = rsv(p.m_normalWorldOnB) * (swap ? -1.0f : 1.0f);
            if (ahead) {
                // The library's point B is the centre of the swept ball where it met the other
                // shape; the contact is on that shape's surface, and the step brought them there.
                const btVector3 met =
                    p.getPositionWorldOnB() - p.m_normalWorldOnB * o0->getCcdSweptSphereRadius();
                r.cp.point = rsv(met);
                r.cp.separation = 0;
            } else {
                r.cp.point = (rsv(p.getPositionWorldOnA()) + rsv(p.getPositionWorldOnB())) * 0.5f;
                r.cp.separation = p.getDistance();
            }
            r.cp.normal = normal;
            r.cp.thisCollider = Ref<Collider>(r.ca->collider);
            r.cp.otherCollider = Ref<Collider>(r.cb->collider);
            r.impulse = normal * p.getAppliedImpulse();
            r.relVel = swap ? v1 - v0 : v0 - v1;
            raw.push_back(r);
        }
    }
    for (const Raw& f : fastContacts_) {
        raw.push_back(f);
        // Sequence numbers are given again, so these contacts follow the library's own within the
        // same pair.
        raw.back().seq = static_cast<uint32_t>(raw.size() - 1);
    }
    // Orders by the same key as keyLess. The merge below relies on this and on previous_ having
    // the same order.
    std::sort(raw.begin(), raw.end(), [](const Raw& x, const Raw& y) {
        if (x.a != y.a) return x.a < y.a;
        if (x.b != y.b) return x.b < y.b;
        if (x.trigger != y.trigger) return x.trigger < y.trigger;
        return x.seq < y.seq;
    });

    events.clear();
    contacts.clear();
    pairs_.clear();
    contactPairs = triggerPairs = 0;
    auto keyLess = [](uint32_t a1, uint32_t b1, bool t1, const PairState& p) {
        if (a1 != p.a) return a1 < p.a;
        if (b1 != p.b) return b1 < p.b;
        return t1 < p.trigger;
    };
    // The colliders of bodies teleported since the last reports: their old pairs end and any
    // touch after is a new one.
    restarted_.clear();
    if (anyTeleported_) {
        for (auto& c : colliders_) {
            // A collider counts as teleported with the body it belongs to or the body it follows,
            // so a trigger carried by a pooled body starts over as well.
            const BodyRec* owner = c->body ? c->body : recordOf(c->follows);
            if (owner && owner->teleported) restarted_.push_back(c->serial);
        }
        for (auto& b : bodies_) b->teleported = false;
        anyTeleported_ = false;
        std::sort(restarted_.begin(), restarted_.end());
    }
    auto restarts = [&](uint32_t a, uint32_t b) {
        return !restarted_.empty() && (std::binary_search(restarted_.begin(), restarted_.end(), a) ||
                                       std::binary_search(restarted_.begin(), restarted_.end(), b));
    };
    // Current and previous pairs are walked side by side. If (1, 2) and (3, 4) touched before and
    // (1, 2) and (2, 5) touch now, the result is Stay for (1, 2), Enter for (2, 5) and Exit for
    // (3, 4).
    size_t prev = 0;
    auto emitExit = [&](const PairState& old) {
        PhysicsEvent ev;
        ev.kind = PhysicsEvent::Exit;
        ev.trigger = old.trigger;
        ev.a = old.ca;
        ev.b = old.cb;
        events.push_back(ev);
    };
    auto emitExitsBefore = [&](uint32_t a, uint32_t b, bool t, bool all) {
        while (prev < previous_.size() &&
               (all || keyLess(previous_[prev].a, previous_[prev].b, previous_[prev].trigger,
                               PairState{a, b, {}, {}, t}))) {
            emitExit(previous_[prev++]);
        }
    };
    for (size_t i = 0; i < raw.size();) {
        // Finds the run of contacts that share one pair, i up to but not including j; the run
        // becomes a single event.
        size_t j = i;
        while (j < raw.size() && raw[j].a == raw[i].a && raw[j].b == raw[i].b &&
               raw[j].trigger == raw[i].trigger)
            ++j;
        const Raw& r = raw[i];
        emitExitsBefore(r.a, r.b, r.trigger, false);
        bool existed = prev < previous_.size() && previous_[prev].a == r.a && previous_[prev].b == r.b &&
                       previous_[prev].trigger == r.trigger;
        // A teleported pair that touches again ends and begins in the same report, so listeners
        // receive an Exit followed by an Enter.
        if (existed && restarts(r.a, r.b)) {
            emitExit(previous_[prev++]);
            existed = false;
        } else if (existed) {
            ++prev;
        }
        PhysicsEvent ev;
        ev.kind = existed ? PhysicsEvent::Stay : PhysicsEvent::Enter;
        ev.trigger = r.trigger;
        ev.a = Ref<Collider>(r.ca->collider);
        ev.b = Ref<Collider>(r.cb->collider);
        // The relative velocity comes from the first contact of the run, while the impulse below
        // is summed over the whole run.
        ev.relativeVelocity = r.relVel;
        // The event refers to its contacts by position in the shared list, so the run is appended
        // in one piece right after this.
        ev.firstContact = static_cast<uint32_t>(contacts.size());
        for (size_t k = i; k < j; ++k) {
            contacts.push_back(raw[k].cp);
            ev.impulse += raw[k].impulse;
        }
        ev.contactCount = static_cast<uint32_t>(j - i);
        events.push_back(ev);
        pairs_.push_back({r.a, r.b, ev.a, ev.b, r.trigger});
        (r.trigger ? triggerPairs : contactPairs) += 1;
        i = j;
    }
    // Previous pairs that sort after the last current one have not been reached yet, and they end
    // here. With no contacts at all, this ends every remembered pair.
    emitExitsBefore(0, 0, false, true);
    // The pairs were added in sorted order, so they can serve as the next call's previous list;
    // swapping keeps both buffers for reuse.
    previous_.swap(pairs_);
}

}  // namespace rs::physics_detail
