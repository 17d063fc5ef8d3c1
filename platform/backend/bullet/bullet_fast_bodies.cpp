// Fast small bodies under continuous collision (bullets, casings), advanced by the engine itself.
//
// The library would sweep each of them twice a step through its own broadphase (once for the
// contacts ahead of the motion, once more while integrating) and keep them in its pair search.
// Here each one is swept once, as the ball the library would sweep, through the query tree: it
// moves to what it meets, the contact is answered as the library's solver answers it and recorded
// for the step's reports. A bullet the contact stops always reports it.
#include <algorithm>

#include <LinearMath/btTransformUtil.h>

#include "platform/backend/bullet/bullet_backend.h"
#include "platform/core/engine.h"

namespace rs::physics_detail {

namespace {

// No larger than this (half the largest side of its box) and a body's swept ball stands in for its
// shape well: a bullet, a casing. Larger bodies (a rocket) keep the library's own treatment.
constexpr float kSmallBody = 0.1f;
// The gap left between a fast body and what stopped it, so that its next sweep starts clear of it.
constexpr float kSkin = 1e-3f;
// Contacts that close slower than this do not bounce (the library solver's rule).
constexpr float kBounceThreshold = 0.2f;

// Inverse mass of a dynamic body at a point, along a direction: what an impulse there moves it by.
float inverseMassAt(const btRigidBody& body, const Vec3& arm, const Vec3& dir) {
    const btVector3 r = bt(arm), n = bt(dir);
    const btVector3 turn = body.getInvInertiaTensorWorld() * r.cross(n);
    return body.getInvMass() + n.dot(turn.cross(r));
}

}  // namespace

bool Backend::fastCandidate(const BodyRec& b) const {
    if (b.kinematic || !b.inWorld || b.jointed || !b.info.solid || b.compound || b.colliders.size() != 1)
        return false;
    if (b.rigidbody->collisionDetection() != CollisionDetection::Continuous) return false;
    const btCollisionShape& s = *b.colliders[0]->shape;
    const int type = s.getShapeType();
    if (type == SPHERE_SHAPE_PROXYTYPE) return true;
    if (type != BOX_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE) return false;
    btVector3 lo, hi;
    s.getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5f;
    return std::max({half.x(), half.y(), half.z()}) <= kSmallBody;
}

void Backend::takeOutOfLibrary(BodyRec& b) {
    if (b.fast) return;
    dynamics_->removeRigidBody(b.body.get());
    b.fast = true;
}

void Backend::putBackInLibrary(BodyRec& b) {
    if (!b.fast) return;
    b.fast = false;
    dynamics_->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (!b.rigidbody->useGravity()) b.body->setGravity(btVector3(0, 0, 0));
    placeBodyLeaves(b);  // back among the moving shapes
}

void Backend::advanceFastBodies(float dt) {
    fastContacts_.clear();
    if (dt <= 0) return;
    lastStep_ = dt;
    // The contact layers of the fast bodies now: one whose layer collides with none of them need
    // not walk their tree.
    uint32_t fastLayers = 0;
    for (auto& bp : bodies_)
        if (bp->fast) fastLayers |= 1u << bp->info.layer;
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        if (!fastCandidate(b) || !b.body->isActive()) {
            putBackInLibrary(b);
            continue;
        }
        btRigidBody& body = *b.body;
        // The velocity the library would move it with this step: gravity and forces first.
        const btVector3 v =
            (body.getLinearVelocity() + (body.getTotalForce() * body.getInvMass() + body.getGravity()) * dt) *
            body.getLinearFactor();
        const float travel = v.length() * dt;
        // Slow enough that the library would not sweep it either.
        if (!(travel * travel > body.getCcdSquareMotionThreshold())) {
            putBackInLibrary(b);
            continue;
        }
        ColliderRec& self = *b.colliders[0];
        const Vec3 dir = rsv(v) / (travel / dt);
        fastBall_.setUnscaledRadius(body.getCcdSweptSphereRadius());
        const btTransform start(btQuaternion::getIdentity(), body.getWorldTransform().getOrigin());
        const CastForm form = CastForm::sweep(fastBall_, start, dir, travel);
        ColliderRec* met = nullptr;
        LeafHit hit;
        bool startsInside = false;
        ColliderRec* within = nullptr;  // a closed-form shape it starts in, the first registered
        crossed_.clear();
        const bool withFast = (world_.layerCollisionMask(b.info.layer) & fastLayers) != 0;
        castTree(form.caster, kAllLayers, withFast, [&](ColliderRec* rec, float& best) {
            if (rec == &self) return;
            const ObjInfo& other = rec->body ? rec->body->info : rec->info;
            if (!objectsCollide(b.info, other) || pairIgnored(self.serial, rec->serial)) return;
            LeafHit h;
            bool inside = false;
            const bool meets = castLeaf(form, *rec, h, inside);
            if (other.trigger) {
                if (meets || inside) crossed_.push_back({rec, inside ? 0.0f : h.distance});
                return;
            }
            if (inside) {
                // Walks on only through the boxes about the start, to find any others.
                best = 0;
                if (!rec->closedForm)
                    startsInside = true;
                else if (!within || rec->serial < within->serial)
                    within = rec;
                return;
            }
            if (!meets || h.distance > best) return;
            if (met && h.distance == hit.distance && rec->serial > met->serial) return;
            // A surface it moves away from or along (one it rests on) does not hold it.
            if (glm::dot(h.normal, dir) >= 0) return;
            met = rec;
            hit = h;
            best = h.distance;
        });
        // Inside a shape already (fired from within a crowd): the contact is there, where it
        // starts; the ball is put out of the shape along the nearest way and the contact answered
        // as any other. A shape only the library can test is left to its contact solving.
        Vec3 pushBy(0);
        if (within) {
            LeafHit h;
            float depth = 0;
            if (pushOut(form.caster.a, form.caster.radius, within->convex, h.normal, h.point, depth)) {
                met = within;
                h.distance = 0;
                hit = h;
                pushBy = h.normal * (depth + kSkin);
            } else {
                startsInside = true;  // inside by a rounding error only: the library settles it
            }
        }
        if (startsInside) {
            putBackInLibrary(b);
            continue;
        }
        takeOutOfLibrary(b);
        fastLayers |= 1u << b.info.layer;
        body.setLinearVelocity(v);
        body.setAngularVelocity(
            (body.getAngularVelocity() + body.getInvInertiaTensorWorld() * body.getTotalTorque() * dt) *
            body.getAngularFactor());
        body.clearForces();
        const float reach = met ? std::max(hit.distance - kSkin, 0.0f) : travel;
        btTransform next;
        btTransformUtil::integrateTransform(body.getWorldTransform(), v, body.getAngularVelocity(),
                                            dt * (reach / travel), next);
        next.setOrigin(next.getOrigin() + bt(pushBy));
        body.proceedToTransform(next);
        const Vec3 preVelocity = b.preStepVelocity;
        if (met) {
            // The contact as the library's solver answers it: the approach along the normal
            // stops, or turns back by the pair's bounciness when fast enough; friction takes
            // up to its share of that along the surface; a dynamic body met takes the opposite.
            ColliderRec& other = *met;
            BodyRec* ob = other.body;
            const bool pushes = ob && !ob->kinematic && !ob->fast;
            const Vec3 n = hit.normal;
            Vec3 otherVelocity = velocityOf(ob ? ob->info : other.info);
            Vec3 arm(0);
            if (pushes) {
                arm = hit.point - rsv(ob->body->getCenterOfMassPosition());
                otherVelocity = rsv(ob->body->getVelocityInLocalPoint(bt(arm)));
            }
            const btCollisionObject& otherObject = *other.holder;
            const Vec3 rel = rsv(v) - otherVelocity;
            const float vn = glm::dot(rel, n);
            float jn = 0;
            if (vn < 0) {
                float bounce = body.getRestitution() * otherObject.getRestitution() * -vn;
                if (bounce <= kBounceThreshold) bounce = 0;
                const float invSelf = body.getInvMass();
                jn = (bounce - vn) / (invSelf + (pushes ? inverseMassAt(*ob->body, arm, n) : 0.0f));
                Vec3 impulse = n * jn;
                const Vec3 slide = rel - n * vn;
                const float speed = glm::length(slide);
                if (speed > 1e-6f) {
                    const Vec3 t = slide / speed;
                    const float mu = std::min(body.getFriction() * otherObject.getFriction(), 10.0f);
                    const float jt = std::min(
                        speed / (invSelf + (pushes ? inverseMassAt(*ob->body, arm, t) : 0.0f)), mu * jn);
                    impulse -= t * jt;
                }
                body.setLinearVelocity((v + bt(impulse) * invSelf) * body.getLinearFactor());
                if (pushes) {
                    ob->body->applyImpulse(bt(-impulse), bt(arm));
                    ob->body->activate(true);
                }
            }
            const bool swap = other.serial < self.serial;
            RawContact r;
            r.ca = swap ? &other : &self;
            r.cb = swap ? &self : &other;
            r.a = r.ca->serial;
            r.b = r.cb->serial;
            r.seq = 0;
            r.trigger = false;
            const Vec3 normal = swap ? -n : n;  // from b towards a
            r.cp.point = hit.point;
            r.cp.normal = normal;
            r.cp.separation = 0;
            r.cp.thisCollider = Ref<Collider>(r.ca->collider);
            r.cp.otherCollider = Ref<Collider>(r.cb->collider);
            r.impulse = normal * jn;
            const Vec3 otherBefore = velocityOf(ob ? ob->info : other.info);
            r.relVel = swap ? otherBefore - preVelocity : preVelocity - otherBefore;
            fastContacts_.push_back(r);
        }
        // Triggers it passed into on its way.
        for (const auto& [trigger, at] : crossed_) {
            if (at > reach) continue;
            const bool swap = trigger->serial < self.serial;
            RawContact r;
            r.ca = swap ? trigger : &self;
            r.cb = swap ? &self : trigger;
            r.a = r.ca->serial;
            r.b = r.cb->serial;
            r.seq = 0;
            r.trigger = true;
            r.cp.point = rsv(next.getOrigin());
            r.cp.normal = swap ? dir : -dir;
            r.cp.separation = 0;
            r.cp.thisCollider = Ref<Collider>(r.ca->collider);
            r.cp.otherCollider = Ref<Collider>(r.cb->collider);
            r.impulse = Vec3(0);
            const Vec3 otherBefore = velocityOf(trigger->body ? trigger->body->info : trigger->info);
            r.relVel = swap ? otherBefore - preVelocity : preVelocity - otherBefore;
            fastContacts_.push_back(r);
        }
        placeBodyLeaves(b);
    }
}

}  // namespace rs::physics_detail
