/*
 * Turns mouse movement into pitch and yaw by summing it into running angles and showing the mean
 * of their recent values. update feeds each active axis through average, which keeps a history per
 * axis and clamps the result. The rotations are then rebuilt from the poses saved in start, so
 * errors do not pile up from frame to frame.
 */
#include "game/controls/smooth_mouse_look.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace game {

RS_COMPONENT(SmoothMouseLook, "SmoothMouseLook") {
    t.field("axes", &SmoothMouseLook::axes);
    t.field("sensitivityX", &SmoothMouseLook::sensitivityX);
    t.field("sensitivityY", &SmoothMouseLook::sensitivityY);
    t.field("minimumX", &SmoothMouseLook::minimumX);
    t.field("maximumX", &SmoothMouseLook::maximumX);
    t.field("minimumY", &SmoothMouseLook::minimumY);
    t.field("maximumY", &SmoothMouseLook::maximumY);
    t.field("rotationX", &SmoothMouseLook::rotationX);
    t.field("rotationY", &SmoothMouseLook::rotationY);
    t.field("rotArrayX", &SmoothMouseLook::rotArrayX);
    t.field("rotArrayY", &SmoothMouseLook::rotArrayY);
    t.field("rotAverageX", &SmoothMouseLook::rotAverageX);
    t.field("rotAverageY", &SmoothMouseLook::rotAverageY);
    t.field("frameCounter", &SmoothMouseLook::frameCounter);
    t.field("originalRotation", &SmoothMouseLook::originalRotation);
    t.field("parentOriginalRotation", &SmoothMouseLook::parentOriginalRotation);
}

float SmoothMouseLook::ClampAngle(float angle, float min, float max) {
    // The remainder keeps its sign: 370 becomes 10 and -400 becomes -40 before the limits apply.
    float a = std::fmod(angle, 360.0f);
    if (a < -360.0f) a += 360.0f;
    if (a > 360.0f) a -= 360.0f;
    return std::clamp(a, min, max);
}

void SmoothMouseLook::start() {
    // Keeps physics from turning the body against the rotation set here.
    if (rs::Rigidbody* body = getComponent<rs::Rigidbody>()) body->setFreezeRotation(true);
    originalRotation = transform().localRotation();
    if (rs::Transform* parent = transform().parent()) parentOriginalRotation = parent->localRotation();
}

float SmoothMouseLook::average(float axisValue, float sensitivity, float& rotation, std::vector<float>& list,
                               float min, float max) const {
    // The list holds summed angles, not single movements. At sensitivity 15, axis values 1, 1, 0
    // give angles 15, 30, 30 and means 15, 22.5, 25, so the view catches up over later frames.
    rotation += axisValue * sensitivity;
    list.push_back(rotation);
    // With frameCounter at 20 the twentieth entry pushes out the oldest, so the mean covers at
    // most 19. At 1 or less the list ends up empty, which is why the mean has a zero case.
    if (static_cast<float>(list.size()) >= frameCounter) list.erase(list.begin());
    float sum = 0;
    for (float v : list) sum += v;
    const float mean = list.empty() ? 0 : sum / static_cast<float>(list.size());
    return ClampAngle(mean, min, max);
}

void SmoothMouseLook::update() {
    const rs::Input& in = engine().input();
    if (!in.getButton("Look")) return;
    const bool horizontal = axes == MouseXAndY || axes == MouseX;
    const bool vertical = axes == MouseXAndY || axes == MouseY;
    if (horizontal) {
        rotAverageX = 0;
        rotAverageX = average(in.getAxis("Mouse X"), sensitivityX, rotationX, rotArrayX, minimumX, maximumX);
    }
    if (vertical) {
        rotAverageY = 0;
        rotAverageY = average(in.getAxis("Mouse Y"), sensitivityY, rotationY, rotArrayY, minimumY, maximumY);
    }
    if (vertical)
        transform().setLocalRotation(originalRotation * rs::math::angleAxis(rotAverageY, {-1, 0, 0}));
    // Yaw goes to the parent so that it stays apart from the pitch and the two do not add up to a
    // roll. Without a parent the yaw is computed but turns nothing.
    if (horizontal)
        if (rs::Transform* parent = transform().parent())
            parent->setLocalRotation(parentOriginalRotation *
                                     rs::math::angleAxis(rotAverageX, rs::math::kUp));
}

}  // namespace game
