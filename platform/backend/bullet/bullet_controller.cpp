// Character controllers: an upright capsule moved by sweeps in three passes, the way kinematic
// character movers usually are (up by the step height, across with sliding, down again).
#include <algorithm>

#include "platform/backend/bullet/bullet_backend.h"
#include "platform/core/engine.h"

namespace rs {

using namespace physics_detail;

namespace {

struct SweepHit {
    bool hit = false;
    float distance = 0;
    Vec3 point{0}, normal{0};
    ColliderRec* collider = nullptr;
};

// Whether a collider stops the controller `self`: solid, not itself nor its own body's, on a layer
// it collides with and not under an ignore rule.
bool blocks(Backend& be, const ColliderRec& self, const ColliderRec& c) {
    if (&c == &self) return false;
    const ObjInfo& i = c.body ? c.body->info : c.info;
    if (!i.solid || c.collider->isTrigger()) return false;
    if (!((be.world().layerCollisionMask(self.info.layer) >> i.layer) & 1u)) return false;
    const Rigidbody* own = self.follows;
    const Rigidbody* other = c.body ? c.body->rigidbody : c.follows;
    if (own && own == other) return false;
    return !be.pairIgnored(c.serial, self.serial);
}

}  // namespace

CollisionFlags Backend::moveController(CharacterController& cc, const Vec3& motion) {
    ColliderRec& c = *cc.rec_;
    Transform& t = cc.transform();
    const float dt = world_.engine().time().deltaTime();
    const float length = glm::length(motion);
    if (length < cc.minMoveDistance()) {
        cc.velocity_ = Vec3(0);
        return cc.flags_ = kCollidedNone;
    }
    auto* shape = static_cast<btConvexShape*>(c.shape.get());
    const Vec3 start = t.position();
    const Vec3 offset = cc.center() * c.scale;
    Vec3 pos = start + offset;
    const float skin = cc.skinWidth();
    const float cosSlope = std::cos(cc.slopeLimit() * math::kDegToRad);
    int flags = kCollidedNone;

    ControllerHit hits[8];
    int hitCount = 0;
    const Vec3 moveDir = motion / length;
    auto record = [&](const SweepHit& h) {
        if (hitCount == 8) return;
        ControllerHit& ch = hits[hitCount++];
        ch.controller = Ref<CharacterController>(&cc);
        ch.collider = Ref<Collider>(h.collider->collider);
        ch.point = h.point;
        ch.normal = h.normal;
        ch.moveDirection = moveDir;
        ch.moveLength = length;
    };
    auto sweep = [&](const Vec3& from, const Vec3& dir, float len) {
        SweepHit out;
        if (len <= 0) return out;
        const CastForm form =
            CastForm::sweep(*shape, btTransform(btQuaternion::getIdentity(), bt(from)), dir, len);
        castTree(form.caster, kAllLayers, true, [&](ColliderRec* rec, float& best) {
            if (!blocks(*this, c, *rec)) return;
            LeafHit h;
            bool inside;
            // What it starts in does not hold it: a character pressed into a wall moves out freely.
            if (!castLeaf(form, *rec, h, inside)) return;
            // Surfaces we move away from, or along, do not stop us.
            if (glm::dot(h.normal, dir) > -1e-3f) return;
            if (h.distance > best ||
                (out.hit && h.distance == out.distance && rec->serial > out.collider->serial))
                return;
            best = h.distance;
            out.hit = true;
            out.distance = h.distance;
            out.point = h.point;
            out.normal = h.normal;
            out.collider = rec;
        });
        return out;
    };

    Vec3 horizontal(motion.x, 0, motion.z);
    const bool sideways = glm::length(horizontal) > 1e-6f;
    const float up = std::max(motion.y, 0.0f);
    const float climb = sideways ? cc.stepOffset() : 0.0f;

    // 1. Up: the upward part of the motion, plus the step height when moving sideways.
    float climbed = 0;
    if (up + climb > 0) {
        SweepHit h = sweep(pos, Vec3(0, 1, 0), up + climb + skin);
        float travel = h.hit ? std::max(h.distance - skin, 0.0f) : up + climb;
        travel = std::min(travel, up + climb);
        pos.y += travel;
        climbed = std::max(travel - up, 0.0f);
        if (h.hit && h.distance - skin < up) {
            flags |= kCollidedAbove;
            record(h);
        }
    }

    // 2. Across, sliding along what is met.
    Vec3 remaining = horizontal;
    for (int iter = 0; iter < 4; ++iter) {
        float len = glm::length(remaining);
        if (len < 1e-6f) break;
        Vec3 dir = remaining / len;
        SweepHit h = sweep(pos, dir, len + skin);
        if (!h.hit) {
            pos += remaining;
            break;
        }
        float travel = std::clamp(h.distance - skin, 0.0f, len);
        pos += dir * travel;
        record(h);
        if (h.normal.y < cosSlope && h.normal.y > -cosSlope) flags |= kCollidedSides;
        Vec3 rest = dir * (len - travel);
        rest -= h.normal * glm::dot(rest, h.normal);
        rest.y = 0;
        remaining = rest;
    }

    // 3. Down: the downward part of the motion, and back down the step height.
    const float down = std::max(-motion.y, 0.0f) + climbed;
    if (down > 0) {
        SweepHit h = sweep(pos, Vec3(0, -1, 0), down + skin);
        if (h.hit) {
            pos.y -= std::clamp(h.distance - skin, 0.0f, down);
            if (h.normal.y > 0)
                flags |= kCollidedBelow;
            else
                flags |= kCollidedSides;
            record(h);
        } else {
            pos.y -= down;
        }
    }

    t.setPosition(pos - offset);
    setObjectPose(c, t.position(), t.rotation());
    cc.velocity_ = dt > 0 ? (t.position() - start) / dt : Vec3(0);
    cc.flags_ = static_cast<CollisionFlags>(flags);
    if (hitCount)
        world_.reportControllerHits(std::span<const ControllerHit>(hits, static_cast<size_t>(hitCount)));
    return cc.flags_;
}

CollisionFlags CharacterController::move(const Vec3& motion) {
    if (!rec_ || !world_) {
        // Not in a world (disabled, or an engine without physics): move without collision.
        transform().setPosition(transform().position() + motion);
        flags_ = kCollidedNone;
        return flags_;
    }
    return world_->backend().moveController(*this, motion);
}

bool CharacterController::simpleMove(const Vec3& speed) {
    const float dt = engine().time().deltaTime();
    const float g = world_ ? world_->gravity().y : -9.81f;
    if (isGrounded()) fallSpeed_ = 0;
    fallSpeed_ += g * dt;
    move(Vec3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
    return isGrounded();
}

bool CharacterJoint::active() const {
    return rec_ && rec_->constraint;
}

}  // namespace rs
