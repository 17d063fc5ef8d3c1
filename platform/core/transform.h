#pragma once
// The pose part of an entity: local position, rotation and scale, the parent and the ordered
// children. World values are cached and recomputed only after a change up the chain.
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace rs {

class Entity;
class Engine;
struct ClonedTree;
namespace detail {
class EngineState;
}

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(Entity& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Entity& entity() const { return owner_; }

    // Local pose.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const;
    void setLocalEulerAngles(const Vec3& degrees);

    // World pose.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const;  // degrees, each in [0, 360)
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setEulerAngles(const Vec3& degrees);
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const;

    // Own axes in world space.
    Vec3 forward() const;
    Vec3 up() const;
    Vec3 right() const;
    void setForward(const Vec3& f);

    // Conversions between own and world space.
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const;  // rotation only
    Vec3 inverseTransformDirection(const Vec3& d) const;
    Vec3 transformVector(const Vec3& v) const;  // rotation and scale
    Vec3 inverseTransformVector(const Vec3& v) const;

    // Motion.
    void translate(const Vec3& delta, Space space = Space::Self);
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void lookAt(const Vec3& target, const Vec3& worldUp = math::kUp);

    // Hierarchy.
    Transform* parent() const { return parent_; }
    Transform* root();
    // keepWorldPose: the entity keeps its world position, rotation and scale (as far as the new
    // parent's scale allows); otherwise it keeps its local values.
    void setParent(Transform* parent, bool keepWorldPose = true);
    size_t childCount() const { return children_.size(); }
    Transform* child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    const std::vector<Transform*>& children() const { return children_; }
    Transform* find(const std::string& name) const;  // direct child by name, or a "a/b/c" path
    size_t siblingIndex() const;
    void setSiblingIndex(size_t index);
    bool isChildOf(const Transform& other) const;  // true for itself too

private:
    friend class Entity;
    friend class detail::EngineState;
    friend class SceneLoader;
    friend ClonedTree cloneTree(Engine&, const Entity&, bool);
    void markDirty();
    void updateCache() const;
    void detachFromParent();

    Entity& owner_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable bool dirty_ = true;
    mutable Mat4 world_{1};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1};
};

}  // namespace rs
