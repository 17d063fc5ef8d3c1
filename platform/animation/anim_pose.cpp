// Procedural poses of primitive rigs: motion channel sampling, offsets applied as deltas, and the
// two-bone IK of an arm.
#include <algorithm>
#include <cmath>

#include "platform/animation/animation.h"
#include "platform/core/transform.h"

namespace rs::anim {

void accumulate(const std::vector<MotionChannel>& motion, float t, float weight, std::vector<Vec3>& pos,
                std::vector<Vec3>& rot) {
    if (weight <= 0) return;
    for (const MotionChannel& c : motion) {
        Vec3 v(c.x.evaluate(t), c.y.evaluate(t), c.z.evaluate(t));
        auto i = static_cast<size_t>(c.target);
        if (c.property == MotionChannel::Property::Position)
            pos[i] += v * weight;
        else
            rot[i] += v * weight;
    }
}

void applyOffsets(Transform& t, Vec3& appliedPos, Vec3& appliedRot, const Vec3& pos, const Vec3& rot) {
    // Only the change since the last frame is applied, so whatever else moves this transform
    // (physics, a controller, a tween) keeps its effect.
    if (pos != appliedPos) {
        t.setLocalPosition(t.localPosition() - appliedPos + pos);
        appliedPos = pos;
    }
    if (rot != appliedRot) {
        Quat base = t.localRotation() * glm::inverse(math::fromEuler(appliedRot));
        t.setLocalRotation(glm::normalize(base * math::fromEuler(rot)));
        appliedRot = rot;
    }
}

namespace {
// Shortest rotation taking direction a onto direction b (both non-zero).
Quat fromTo(Vec3 a, Vec3 b) {
    a = glm::normalize(a), b = glm::normalize(b);
    float d = glm::dot(a, b);
    if (d > 0.99999f) return math::kIdentity;
    if (d < -0.99999f) {
        Vec3 axis = glm::cross(a, math::kRight);
        if (glm::length(axis) < 1e-4f) axis = glm::cross(a, math::kUp);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    Vec3 axis = glm::normalize(glm::cross(a, b));
    return glm::angleAxis(std::acos(std::clamp(d, -1.f, 1.f)), axis);
}

void rotateBoneToward(Transform& bone, const Vec3& childNow, const Vec3& childWanted, float weight) {
    Vec3 origin = bone.position();
    Vec3 from = childNow - origin, to = childWanted - origin;
    if (glm::length(from) < 1e-5f || glm::length(to) < 1e-5f) return;
    Quat delta = glm::slerp(math::kIdentity, fromTo(from, to), weight);
    bone.setRotation(glm::normalize(delta * bone.rotation()));
}
}  // namespace

void solveTwoBone(Transform& upper, Transform& fore, Transform& hand, const Vec3& goal, float weight) {
    weight = std::clamp(weight, 0.f, 1.f);
    if (weight <= 0) return;
    const Vec3 a = upper.position(), b = fore.position(), c = hand.position();
    const float l1 = glm::length(b - a), l2 = glm::length(c - b);
    if (l1 < 1e-5f || l2 < 1e-5f) return;
    Vec3 toGoal = goal - a;
    float d = glm::length(toGoal);
    if (d < 1e-5f) return;
    d = std::clamp(d, std::fabs(l1 - l2) + 1e-4f, l1 + l2 - 1e-4f);
    const Vec3 dir = toGoal / glm::length(toGoal);
    // The elbow stays in the plane of the current bend; a straight arm bends downward.
    Vec3 pole = (b - a) - dir * glm::dot(b - a, dir);
    if (glm::length(pole) < 1e-4f) {
        pole = -math::kUp - dir * glm::dot(-math::kUp, dir);
        if (glm::length(pole) < 1e-4f) pole = math::kForward - dir * glm::dot(math::kForward, dir);
    }
    pole = glm::normalize(pole);
    // Law of cosines: distance along dir to the elbow's foot, and its height off the line.
    const float along = (l1 * l1 - l2 * l2 + d * d) / (2 * d);
    const float height = std::sqrt(std::max(0.f, l1 * l1 - along * along));
    const Vec3 elbow = a + dir * along + pole * height;
    rotateBoneToward(upper, b, elbow, weight);
    rotateBoneToward(fore, hand.position(), a + dir * d, weight);
    (void)c;
}

}  // namespace rs::anim
