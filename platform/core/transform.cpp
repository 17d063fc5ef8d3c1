/*
 * Keeps a local position, rotation and scale per node and derives the world matrix, rotation and
 * scale from them on demand. Local setters store a value and mark the subtree dirty; world getters
 * go through updateCache(), which brings the ancestors up to date before this node. World setters
 * convert their target into the parent's space and then use the local setters, so the world values
 * are never stored directly.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/entity.h"

namespace rs {

void Transform::markDirty() {
    // A dirty parent always has dirty children (a child is cleaned only through its parent), so
    // the walk can stop at the first node that is already dirty.
    if (dirty_) return;
    dirty_ = true;
    for (Transform* c : children_) c->markDirty();
}

void Transform::updateCache() const {
    if (!dirty_) return;
    // T * R * S written out: the rotation's columns scaled, the translation as the last column
    // (the same values as the three products, without two 4 x 4 multiplications).
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    const Mat4 local(Vec4(r[0] * localScale_.x, 0), Vec4(r[1] * localScale_.y, 0),
                     Vec4(r[2] * localScale_.z, 0), Vec4(localPosition_, 1));
    if (parent_) {
        // The parent must be current before its world values are read; this also keeps the rule
        // that a clean node has no dirty ancestor.
        parent_->updateCache();
        world_ = parent_->world_ * local;
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        // Scales multiply per axis without regard to rotation, so for a node rotated under an
        // unevenly scaled parent this only approximates the scaling in world_.
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    dirty_ = false;
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    dirty_ = false;  // force the walk: children may be clean
    markDirty();
}
void Transform::setLocalRotation(const Quat& q) {
    // mat3_cast needs a unit quaternion; normalizing here also keeps repeated turns from building
    // up rounding drift.
    localRotation_ = glm::normalize(q);
    dirty_ = false;
    markDirty();
}
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    dirty_ = false;
    markDirty();
}
Vec3 Transform::localEulerAngles() const {
    return math::toEuler(localRotation_);
}
void Transform::setLocalEulerAngles(const Vec3& d) {
    setLocalRotation(math::fromEuler(d));
}

const Mat4& Transform::localToWorld() const {
    updateCache();
    return world_;
}
Mat4 Transform::worldToLocal() const {
    return glm::inverse(localToWorld());
}

Vec3 Transform::position() const {
    updateCache();
    return Vec3(world_[3]);
}
Quat Transform::rotation() const {
    updateCache();
    return worldRotation_;
}
Vec3 Transform::lossyScale() const {
    updateCache();
    return worldScale_;
}
Vec3 Transform::eulerAngles() const {
    return math::toEuler(rotation());
}

// The parent's inverse matrix undoes its scale too: under an unrotated parent at (5, 0, 0) with
// scale 2, world (7, 0, 0) is stored as local (1, 0, 0).
void Transform::setPosition(const Vec3& p) {
    if (parent_)
        setLocalPosition(Vec3(parent_->worldToLocal() * glm::vec4(p, 1)));
    else
        setLocalPosition(p);
}
void Transform::setRotation(const Quat& q) {
    if (parent_)
        setLocalRotation(glm::inverse(parent_->rotation()) * q);
    else
        setLocalRotation(q);
}
void Transform::setEulerAngles(const Vec3& d) {
    setRotation(math::fromEuler(d));
}
void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
}

Vec3 Transform::forward() const {
    return rotation() * math::kForward;
}
Vec3 Transform::up() const {
    return rotation() * math::kUp;
}
Vec3 Transform::right() const {
    return rotation() * math::kRight;
}
void Transform::setForward(const Vec3& f) {
    setRotation(math::lookRotation(f, math::kUp));
}

Vec3 Transform::transformPoint(const Vec3& p) const {
    return Vec3(localToWorld() * glm::vec4(p, 1));
}
Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
    return Vec3(worldToLocal() * glm::vec4(p, 1));
}
Vec3 Transform::transformDirection(const Vec3& d) const {
    return rotation() * d;
}
Vec3 Transform::inverseTransformDirection(const Vec3& d) const {
    return glm::inverse(rotation()) * d;
}
// A w of 0 drops the translation but keeps rotation and scale, while transformDirection() applies
// the rotation alone.
Vec3 Transform::transformVector(const Vec3& v) const {
    return Vec3(localToWorld() * glm::vec4(v, 0));
}
Vec3 Transform::inverseTransformVector(const Vec3& v) const {
    return Vec3(worldToLocal() * glm::vec4(v, 0));
}

// The Self offset turns with the node but is not scaled by it, so delta is a world length in both
// cases.
void Transform::translate(const Vec3& delta, Space space) {
    if (space == Space::Self)
        setPosition(position() + transformDirection(delta));
    else
        setPosition(position() + delta);
}

// Multiplying on the right turns about the node's own axes, on the left about the world axes.
void Transform::rotate(const Vec3& eulerDegrees, Space space) {
    Quat q = math::fromEuler(eulerDegrees);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
    Quat q = math::angleAxis(degrees, axis);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat q = math::angleAxis(degrees, axis);
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 d = target - position();
    // A target at the node's own position gives no direction, so the rotation stays as it is.
    if (glm::length(d) < 1e-9f) return;
    setRotation(math::lookRotation(d, worldUp));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// Only the links change: the local pose and the cached world values are left alone. The parent's
// children_ must contain this node, since erasing the end iterator is undefined.
void Transform::detachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    parent_ = nullptr;
}

// Follows the path part by part from this node: empty parts and "." stay, ".." goes up, and a name
// takes the first matching child that isn't destroyed. An empty path returns this node; an unknown
// name, or ".." at a root, gives null.
Transform* Transform::find(const std::string& path) const {
    const Transform* t = this;
    size_t start = 0;
    while (t && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        if (part.empty() || part == ".")
            next = t;
        else if (part == "..")
            next = t->parent_;
        else
            for (Transform* c : t->children_)
                if (c->owner_.name() == part && !c->owner_.destroyed()) {
                    next = c;
                    break;
                }
        t = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(t);
}

size_t Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(size_t index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // The index is clamped after the removal: with three siblings, index 9 becomes 2, the last
    // place.
    s.insert(s.begin() + static_cast<long>(std::min(index, s.size())), this);
}

// A node counts as a child of itself, and the walk covers ancestors at any depth.
bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
    owner_.reparent(parent ? &parent->entity() : nullptr, keepWorldPose);
}

}  // namespace rs
