// The physics components and the world's state, on the Bullet backend.
#include <algorithm>

#include "platform/backend/bullet/bullet_backend.h"
#include "platform/core/engine.h"

namespace rs {

using namespace physics_detail;

// ---- PhysicsWorld -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {
    // Layer masks start with every bit set, so each layer collides with each other one by default.
    // They are filled before the backend is built and before loadSettings() runs, so neither meets
    // an unset mask.
    for (uint32_t& m : layerMask_) m = kAllLayers;
    backend_ = std::make_unique<Backend>(*this);
    loadSettings();
}

// Defaulted here and not in the class, because destroying the owned Backend needs its full
// definition, which the physics header cannot see.
PhysicsWorld::~PhysicsWorld() = default;

// The order matters. Entity changes are read first so the solver starts from them. Joint
// projection can still move bodies after the solver, so the query leaves are placed and the
// entities written only after it. Events come last, once poses are final.
void PhysicsWorld::step(float dt) {
    backend_->syncFromEntities();
    backend_->step(dt);
    backend_->projectJoints();
    backend_->placeMovedBodies();
    backend_->writeToEntities();
    backend_->collectEvents();
}

Vec3 PhysicsWorld::gravity() const {
    return rsv(backend_->dynamics().getGravity());
}

void PhysicsWorld::setGravity(const Vec3& g) {
    backend_->dynamics().setGravity(bt(g));
    // Bodies copy the world's gravity when they join; tell the ones already in.
    btCollisionObjectArray& objs = backend_->dynamics().getCollisionObjectArray();
    // The upcast gives null for colliders' own collision objects, which have no gravity to set.
    // Bodies flagged BT_DISABLE_WORLD_GRAVITY keep their own value.
    for (int i = 0; i < objs.size(); ++i)
        if (btRigidBody* b = btRigidBody::upcast(objs[i]))
            if (!(b->getFlags() & BT_DISABLE_WORLD_GRAVITY)) {
                b->setGravity(bt(g));
                // A sleeping body is not integrated, so without waking it would stay at rest under
                // the new gravity.
                b->activate(true);
            }
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    // A mask has 32 bits, one per layer, and shifting by a number outside 0 to 31 would be
    // undefined.
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    uint32_t before = layerMask_[a];
    if (ignore) {
        // Both rows are changed so that the matrix stays symmetric: ignoring layers 3 and 5 clears
        // bit 5 of mask 3 and bit 3 of mask 5.
        layerMask_[a] &= ~(1u << b);
        layerMask_[b] &= ~(1u << a);
    } else {
        layerMask_[a] |= 1u << b;
        layerMask_[b] |= 1u << a;
    }
    // Symmetry makes comparing one row enough. The check spares judging every pair again when the
    // rule already stood.
    if (before != layerMask_[a]) backend_->filterChanged();
}

bool PhysicsWorld::layerCollisionIgnored(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    // The mask stores what collides, hence the negation. Layers out of range are reported as not
    // ignored.
    return !((layerMask_[a] >> b) & 1u);
}

void PhysicsWorld::ignoreCollision(const Collider& a, const Collider& b, bool ignore) {
    ColliderRec* ra = a.rec_;
    ColliderRec* rb = b.rec_;
    // Rules are keyed by the serial in a collider's record, so a collider that is not registered
    // cannot be given one, nor can a collider with itself.
    if (!ra || !rb || ra == rb) return;
    // The smaller serial goes first, so serials 7 and 3 give the key (3, 7) whichever way round
    // they are passed.
    auto key = ra->serial < rb->serial ? std::make_pair(ra->serial, rb->serial)
                                       : std::make_pair(rb->serial, ra->serial);
    auto& list = backend_->ignored;
    // The list is kept sorted. This one search tells whether the pair is present and, if not,
    // where to insert it without breaking the order.
    auto it = std::lower_bound(list.begin(), list.end(), key);
    bool present = it != list.end() && *it == key;
    if (ignore == present) return;
    if (ignore)
        list.insert(it, key);
    else
        list.erase(it);
    // Pairs are judged when they form: let the two objects' pairs form again.
    backend_->refilter(*ra);
    backend_->refilter(*rb);
}

bool PhysicsWorld::collisionIgnored(const Collider& a, const Collider& b) const {
    if (!a.rec_ || !b.rec_) return false;
    return backend_->pairIgnored(a.rec_->serial, b.rec_->serial);
}

void PhysicsWorld::syncTransforms() {
    // Brings entity changes into the physics world without advancing time, so queries made between
    // steps can see them.
    backend_->syncFromEntities();
}

std::vector<Collider*> PhysicsWorld::colliders() const {
    std::vector<Collider*> out;
    for (const auto& c : backend_->colliderRecs()) out.push_back(c->collider);
    return out;
}

// The span looks straight into the backend's vector and does not own it. Copy the events to keep
// them beyond the vector's next change.
std::span<const PhysicsEvent> PhysicsWorld::events() const {
    return backend_->events;
}
std::span<const ContactPoint> PhysicsWorld::contacts() const {
    return backend_->contacts;
}

PhysicsStats PhysicsWorld::stats() const {
    PhysicsStats s;
    s.steps = backend_->steps;
    s.bodies = static_cast<int>(backend_->bodyCount());
    s.colliders = static_cast<int>(backend_->colliderRecs().size());
    s.contactPairs = backend_->contactPairs;
    s.triggerPairs = backend_->triggerPairs;
    s.ignoredPairs = static_cast<int>(backend_->ignored.size());
    return s;
}

// ---- Rigidbody ----------------------------------------------------------------------------------

void Rigidbody::onEnable() {
    world_ = PhysicsWorld::of(engine());
    if (world_) world_->backend().addBody(*this);
}

void Rigidbody::onDisable() {
    if (world_) world_->backend().removeBody(*this);
}

namespace {
// Shared end of the property setters. Without a record or a world, the new value simply stays in
// the component.
void changed(Rigidbody& rb, BodyRec* rec, PhysicsWorld* world) {
    if (rec && world) world->backend().bodyChanged(*rec);
    (void)rb;
}
}  // namespace

void Rigidbody::setMass(float mass) {
    // Bullet takes a mass of zero to mean an immovable body, so zero and negative values are
    // raised to 1e-7.
    mass_ = std::max(mass, 1e-7f);
    changed(*this, rec_, world_);
}
void Rigidbody::setUseGravity(bool on) {
    if (useGravity_ == on) return;
    useGravity_ = on;
    changed(*this, rec_, world_);
}
void Rigidbody::setKinematic(bool on) {
    if (isKinematic_ == on) return;
    isKinematic_ = on;
    changed(*this, rec_, world_);
}
void Rigidbody::setConstraints(int bits) {
    if (constraints_ == bits) return;
    constraints_ = bits;
    changed(*this, rec_, world_);
}
void Rigidbody::setFreezeRotation(bool on) {
    // Only the rotation bits are touched; other constraint bits already set are kept.
    setConstraints(on ? constraints_ | kFreezeRotation : constraints_ & ~kFreezeRotation);
}
void Rigidbody::setCollisionDetection(CollisionDetection mode) {
    if (collisionDetection_ == mode) return;
    collisionDetection_ = mode;
    changed(*this, rec_, world_);
}
void Rigidbody::setDetectCollisions(bool on) {
    if (detectCollisions_ == on) return;
    detectCollisions_ = on;
    changed(*this, rec_, world_);
}

Vec3 Rigidbody::velocity() const {
    // While the body is unregistered, the velocity is held in the component instead of the
    // library's body.
    if (!rec_) return restVelocity_;
    return rsv(rec_->body->getLinearVelocity());
}

void Rigidbody::setVelocity(const Vec3& v) {
    if (!rec_) {
        restVelocity_ = v;
        return;
    }
    // A kinematic body's velocity is derived from its target pose, so a written one is ignored.
    if (rec_->kinematic) return;
    // Bullet's setter does not apply the linear factor, so it is done here: a factor of (1, 0, 1)
    // turns (2, 3, 4) into (2, 0, 4). Setting zero does not wake a sleeping body.
    rec_->body->setLinearVelocity(bt(v) * rec_->body->getLinearFactor());
    if (v != Vec3(0)) rec_->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
    if (!rec_) return restAngularVelocity_;
    return rsv(rec_->body->getAngularVelocity());
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
    if (!rec_) {
        restAngularVelocity_ = w;
        return;
    }
    if (rec_->kinematic) return;
    rec_->body->setAngularVelocity(bt(w) * rec_->body->getAngularFactor());
    if (w != Vec3(0)) rec_->body->activate(true);
}

Vec3 Rigidbody::position() const {
    if (!rec_) return transform().position();
    // A kinematic body answers with its target, so a movePosition() is visible at once, before the
    // step carries it out.
    const btTransform& t = rec_->kinematic ? rec_->motion.target : rec_->body->getWorldTransform();
    return rsv(t.getOrigin());
}

Quat Rigidbody::rotation() const {
    if (!rec_) return transform().rotation();
    const btTransform& t = rec_->kinematic ? rec_->motion.target : rec_->body->getWorldTransform();
    return rsq(t.getRotation());
}

Vec3 Rigidbody::worldCenterOfMass() const {
    // Bullet's body origin is its centre of mass, so the two are the same point here.
    return position();
}

void Rigidbody::setPosition(const Vec3& p) {
    transform().setPosition(p);
    if (!rec_) return;
    // The pose is read back from the transform just written, so the body gets the same one as the
    // entity.
    world_->backend().setBodyPose(*rec_, transform().position(), transform().rotation());
}

void Rigidbody::setRotation(const Quat& q) {
    transform().setRotation(q);
    if (!rec_) return;
    world_->backend().setBodyPose(*rec_, transform().position(), transform().rotation());
}

// Only a kinematic body is moved through its target, which lets the library derive a velocity to
// push others with. Any other body is teleported by setPosition().
void Rigidbody::movePosition(const Vec3& p) {
    if (!rec_ || !rec_->kinematic) {
        setPosition(p);
        return;
    }
    // Only the origin is replaced, so a moveRotation() made before the same step still counts.
    rec_->motion.target.setOrigin(bt(p));
    rec_->hasMoveTarget = true;
}

void Rigidbody::moveRotation(const Quat& q) {
    if (!rec_ || !rec_->kinematic) {
        setRotation(q);
        return;
    }
    rec_->motion.target.setRotation(bt(glm::normalize(q)));
    rec_->hasMoveTarget = true;
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
    if (!rec_ || rec_->kinematic) return;
    btRigidBody& b = *rec_->body;
    btVector3 f = bt(force);
    switch (mode) {
        case ForceMode::Force:
            b.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Multiplying by the mass cancels the solver's division: an acceleration of 2 on a
            // mass of 4 becomes a force of 8. Forces act over the coming step, while the two modes
            // below change the velocity immediately.
            b.applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            b.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor());
            break;
    }
    if (force != Vec3(0)) b.activate(true);
}

void Rigidbody::addRelativeForce(const Vec3& force, ForceMode mode) {
    addForce(rotation() * force, mode);
}

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
    if (!rec_ || rec_->kinematic) return;
    btRigidBody& b = *rec_->body;
    btVector3 t = bt(torque);
    switch (mode) {
        case ForceMode::Force:
            b.applyTorque(t);
            break;
        case ForceMode::Acceleration: {
            // Inertia times the wanted angular acceleration.
            btMatrix3x3 inv = b.getInvInertiaTensorWorld();
            // Bullet stores the inverse inertia, so it is inverted back. With a zero determinant
            // that is impossible, and the torque is then applied unscaled.
            btMatrix3x3 inertia = inv.determinant() != 0 ? inv.inverse() : btMatrix3x3::getIdentity();
            b.applyTorque(inertia * t);
            break;
        }
        case ForceMode::Impulse:
            b.applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor());
            break;
    }
    if (torque != Vec3(0)) b.activate(true);
}

void Rigidbody::addRelativeTorque(const Vec3& torque, ForceMode mode) {
    addTorque(rotation() * torque, mode);
}

void Rigidbody::addForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
    if (!rec_ || rec_->kinematic) return;
    btRigidBody& b = *rec_->body;
    // Bullet expects the point of application relative to the centre of mass, in world axes.
    btVector3 rel = bt(position) - b.getWorldTransform().getOrigin();
    btVector3 f = bt(force);
    switch (mode) {
        case ForceMode::Force:
            b.applyForce(f, rel);
            break;
        case ForceMode::Acceleration:
            b.applyForce(f * mass_, rel);
            break;
        case ForceMode::Impulse:
            b.applyImpulse(f, rel);
            break;
        case ForceMode::VelocityChange:
            // An impulse of mass times f changes the linear velocity by f, and the lever arm adds
            // the matching spin.
            b.applyImpulse(f * mass_, rel);
            break;
    }
    if (force != Vec3(0)) b.activate(true);
}

void Rigidbody::addExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!rec_ || rec_->kinematic) return;
    Vec3 com = worldCenterOfMass();
    float dist = glm::length(com - position);
    if (radius > 0 && dist > radius) return;
    // Falls off linearly to zero at the edge: at distance 4 of radius 10 the factor is 0.6, so a
    // force of 500 becomes 300. A radius of zero or less means no limit and no falloff.
    float falloff = radius > 0 ? 1.0f - dist / radius : 1.0f;
    // Lowering the centre tilts the push upwards, while the falloff still uses the real distance.
    // A body 3 to the side with a modifier of 4 is pushed along (0.6, 0.8, 0).
    Vec3 dir = com - (position - Vec3(0, upwardsModifier, 0));
    float len = glm::length(dir);
    // A body right at the lowered centre has no direction to normalise, so it is pushed straight
    // up.
    dir = len > 1e-6f ? dir / len : Vec3(0, 1, 0);
    addForce(dir * (force * falloff), mode);
}

bool Rigidbody::isSleeping() const {
    return rec_ && !rec_->kinematic && !rec_->body->isActive();
}

void Rigidbody::wakeUp() {
    if (rec_ && !rec_->kinematic) rec_->body->activate(true);
}

void Rigidbody::sleep() {
    if (!rec_ || rec_->kinematic) return;
    // Velocities are cleared first, otherwise the body would resume its old motion when woken.
    rec_->body->setLinearVelocity(btVector3(0, 0, 0));
    rec_->body->setAngularVelocity(btVector3(0, 0, 0));
    rec_->body->setActivationState(ISLAND_SLEEPING);
}

// ---- Collider -----------------------------------------------------------------------------------

void Collider::onEnable() {
    world_ = PhysicsWorld::of(engine());
    if (world_) world_->backend().addCollider(*this);
}

void Collider::onDisable() {
    if (world_) world_->backend().removeCollider(*this);
}

void Collider::shapeChanged() {
    // An unregistered collider has no shape in the world to update, so the change is dropped here.
    if (rec_ && world_) world_->backend().colliderChanged(*this);
}

// ---- CharacterJoint -----------------------------------------------------------------------------

void CharacterJoint::onEnable() {
    world_ = PhysicsWorld::of(engine());
    if (world_) world_->backend().addJoint(*this);
}

void CharacterJoint::onDisable() {
    if (world_) world_->backend().removeJoint(*this);
}

void CharacterJoint::rebuild() {
    if (!rec_ || !world_) return;
    // Removal comes first so that the joint is not registered twice. A joint without a record is
    // left alone, so this cannot register a disabled one.
    world_->backend().removeJoint(*this);
    world_->backend().addJoint(*this);
}

}  // namespace rs
