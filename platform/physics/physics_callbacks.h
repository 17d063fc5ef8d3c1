#pragma once
// The physics reports a component may override. Every component inherits them (through
// Component), so a script only writes `void onCollisionEnter(const rs::Collision&) override`; the
// physics module owns and delivers them, after its step and never from inside the library.
namespace rs {

class Collider;
struct Collision;
struct ControllerHit;

class PhysicsCallbacks {
public:
    virtual ~PhysicsCallbacks() = default;

    // Contacts of this entity's colliders (or of its body's), begun, lasting, ended.
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    // Another collider in one of this entity's triggers (or this entity's collider in another's).
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    // A character controller's move on this entity ran into a collider.
    virtual void onControllerColliderHit(const ControllerHit&) {}
};

}  // namespace rs
