#pragma once
// A keyboard walker on a character controller: walk and run (held or toggled), jump with a
// guard against bunny hopping, slide down ground that is too steep or tagged "Slide", steer in
// the air if allowed, and report falls higher than `fallingDamageThreshold`.
#include "platform/core/component.h"
#include "platform/physics/physics.h"

namespace game {

class FPSWalkerEnhanced : public rs::Component {
public:
    float walkSpeed = 6;
    float runSpeed = 11;
    bool limitDiagonalSpeed = true;
    bool toggleRun = false;
    float jumpSpeed = 8;
    float gravity = 20;
    float fallingDamageThreshold = 10;
    bool slideWhenOverSlopeLimit = false;
    bool slideOnTaggedObjects = false;
    float slideSpeed = 12;
    bool airControl = false;
    float antiBumpFactor = 0.75f;
    int antiBunnyHopFactor = 1;
    rs::Vec3 moveDirection{0};
    bool grounded = false;
    rs::Ref<rs::CharacterController> controller;
    rs::Ref<rs::Entity> myTransform;
    float speed = 0;
    rs::RaycastHit hit;
    float fallStartLevel = 0;
    bool falling = false;
    float slideLimit = 0;
    float rayDistance = 0;
    rs::Vec3 contactPoint{0};
    bool playerControl = false;
    int jumpTimer = 0;

    void start() override;
    void fixedUpdate() override;
    void update() override;
    void onControllerColliderHit(const rs::ControllerHit& h) override { contactPoint = h.point; }

    void FallingDamageAlert(float fallDistance);
};

}  // namespace game
