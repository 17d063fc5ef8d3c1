/*
 * Drives a character from one velocity, moveDirection, that lives across fixed steps. On the
 * ground each step rebuilds it from input or from the slope; in the air it carries over and
 * gravity builds up in it. The move call ends the step and yields grounded, which picks the branch
 * of the next step and gates the run toggle in update.
 */
#include "game/controls/fps_walker_enhanced.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(FPSWalkerEnhanced, "FPSWalkerEnhanced") {
    t.field("walkSpeed", &FPSWalkerEnhanced::walkSpeed);
    t.field("runSpeed", &FPSWalkerEnhanced::runSpeed);
    t.field("limitDiagonalSpeed", &FPSWalkerEnhanced::limitDiagonalSpeed);
    t.field("toggleRun", &FPSWalkerEnhanced::toggleRun);
    t.field("jumpSpeed", &FPSWalkerEnhanced::jumpSpeed);
    t.field("gravity", &FPSWalkerEnhanced::gravity);
    t.field("fallingDamageThreshold", &FPSWalkerEnhanced::fallingDamageThreshold);
    t.field("slideWhenOverSlopeLimit", &FPSWalkerEnhanced::slideWhenOverSlopeLimit);
    t.field("slideOnTaggedObjects", &FPSWalkerEnhanced::slideOnTaggedObjects);
    t.field("slideSpeed", &FPSWalkerEnhanced::slideSpeed);
    t.field("airControl", &FPSWalkerEnhanced::airControl);
    t.field("antiBumpFactor", &FPSWalkerEnhanced::antiBumpFactor);
    t.field("antiBunnyHopFactor", &FPSWalkerEnhanced::antiBunnyHopFactor);
    t.field("moveDirection", &FPSWalkerEnhanced::moveDirection);
    t.field("grounded", &FPSWalkerEnhanced::grounded);
    t.field("controller", &FPSWalkerEnhanced::controller);
    t.field("myTransform", &FPSWalkerEnhanced::myTransform);
    t.field("speed", &FPSWalkerEnhanced::speed);
    t.field("fallStartLevel", &FPSWalkerEnhanced::fallStartLevel);
    t.field("falling", &FPSWalkerEnhanced::falling);
    t.field("slideLimit", &FPSWalkerEnhanced::slideLimit);
    t.field("rayDistance", &FPSWalkerEnhanced::rayDistance);
    t.field("contactPoint", &FPSWalkerEnhanced::contactPoint);
    t.field("playerControl", &FPSWalkerEnhanced::playerControl);
    t.field("jumpTimer", &FPSWalkerEnhanced::jumpTimer);
}

namespace {
// One over the square root of two: with both axes at 1 the input length becomes about 1 instead of
// 1.414.
constexpr float kDiagonal = 0.7071f;
}

void FPSWalkerEnhanced::start() {
    controller = getComponent<rs::CharacterController>();
    myTransform = &entity();
    speed = walkSpeed;
    if (rs::CharacterController* c = controller.get()) {
        rayDistance = c->height() * 0.5f + c->radius();
        slideLimit = c->slopeLimit() - 0.1f;
    }
    jumpTimer = antiBunnyHopFactor;
}

void FPSWalkerEnhanced::fixedUpdate() {
    rs::CharacterController* c = controller.get();
    rs::PhysicsWorld* world = rs::PhysicsWorld::of(engine());
    if (!c || !world) return;
    const rs::Input& in = engine().input();
    rs::Transform& t = transform();
    const float x = in.getAxis("Horizontal");
    const float y = in.getAxis("Vertical");
    const float k = x != 0 && y != 0 && limitDiagonalSpeed ? kDiagonal : 1.0f;
    rs::QueryFilter filter;
    filter.exclude = c;

    if (grounded) {
        bool sliding = false;
        const rs::Vec3 down{0, -1, 0};
        // If the ray from the body finds no ground, a second one starts a unit above the last
        // contact point. When both miss, hit is cleared because it outlives the step and the tag
        // test below would read old ground.
        if (world->raycast(t.position(), down, hit, rayDistance, filter) ||
            world->raycast(contactPoint + rs::Vec3(0, 1, 0), down, hit, rs::kInfinity, filter)) {
            const float angle =
                std::acos(std::clamp(glm::dot(hit.normal, rs::math::kUp), -1.0f, 1.0f)) * rs::math::kRadToDeg;
            sliding = angle > slideLimit;
        } else {
            hit.clear();
        }
        if (falling) {
            falling = false;
            const float height = t.position().y;
            // With a start level of 20 and a threshold of 10, landing at 9 reports 11 and landing
            // at exactly 10 reports nothing.
            if (height < fallStartLevel - fallingDamageThreshold) FallingDamageAlert(fallStartLevel - height);
        }
        if (!toggleRun) speed = in.getButton("Run") ? runSpeed : walkSpeed;
        const rs::Entity* ground = hit.entity();
        if ((sliding && slideWhenOverSlopeLimit) ||
            (slideOnTaggedObjects && ground && ground->compareTag("Slide"))) {
            const rs::Vec3 n = hit.normal;
            // Flipping y and removing the part along n leaves the downhill direction: n = (0.707,
            // 0.707, 0) gives (0.707, -0.707, 0). Flat ground gives a zero vector, which must not
            // be divided by its length.
            rs::Vec3 d{n.x, -n.y, n.z};
            d -= n * glm::dot(d, n);
            const float len = glm::length(d);
            moveDirection = (len > 1e-6f ? d / len : rs::Vec3(0)) * slideSpeed;
            playerControl = false;
        } else {
            // The downward part holds the walker to the ground over bumps and is scaled by speed
            // too: 0.75 at speed 6 pushes down at 4.5 units per second.
            moveDirection = t.transformDirection({x * k, -antiBumpFactor, y * k}) * speed;
            playerControl = true;
        }
        // Only grounded steps with the button released count, so holding Jump through a landing
        // does not hop again unless antiBunnyHopFactor is zero or less. start fills the timer, so
        // the first jump needs no wait.
        if (!in.getButton("Jump")) {
            ++jumpTimer;
        } else if (jumpTimer >= antiBunnyHopFactor) {
            jumpTimer = 0;
            moveDirection.y = jumpSpeed;
        }
    } else {
        if (!falling) {
            falling = true;
            fallStartLevel = t.position().y;
        }
        // Only x and z are replaced, to keep the vertical speed. A slide clears playerControl, so
        // a walker that leaves the ground while sliding cannot steer until it lands.
        if (airControl && playerControl) {
            moveDirection.x = x * speed * k;
            moveDirection.z = y * speed * k;
            moveDirection = t.transformDirection(moveDirection);
        }
    }
    const float dt = engine().time().deltaTime();
    moveDirection.y -= gravity * dt;
    grounded = (c->move(moveDirection * dt) & rs::kCollidedBelow) != 0;
}

void FPSWalkerEnhanced::update() {
    if (toggleRun && grounded && engine().input().getButtonDown("Run"))
        speed = speed == walkSpeed ? runSpeed : walkSpeed;
}

void FPSWalkerEnhanced::FallingDamageAlert(float fallDistance) {
    engine().log().info("Ouch! Fell {} units!", fallDistance);
}

}  // namespace game
