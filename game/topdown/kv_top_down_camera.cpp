/*
 * Moves a camera rig after its target and lays a fading random shake over the result. Shake and
 * ExplosionShake only store a strength, a duration and a flag; the work happens in the late tick,
 * where followAndShake removes the last offset, follows, eases the height and then applies at most
 * one shake. The two kinds keep separate countdowns, so a blast does not use up the time of a
 * gunfire shake.
 */
#include "game/topdown/kv_top_down_camera.h"

#include "game/common/messages.h"
#include "game/common/random_ranges.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/rendering/rendering.h"

namespace game {

namespace {
rs::Vec3 lerp3(const rs::Vec3& a, const rs::Vec3& b, float t) {
    return a + (b - a) * rs::math::clamp01(t);
}
}  // namespace

RS_COMPONENT(KvTopDownCamera, "KvTopDownCamera") {
    using C = KvTopDownCamera;
    t.field("FollowSpeed", &C::FollowSpeed);
    t.field("TargetToFollow", &C::TargetToFollow);
    t.field("TargetHeight", &C::TargetHeight);
    t.field("targetHeightOffset", &C::targetHeightOffset);
    t.field("ActualHeight", &C::ActualHeight);
    t.field("HeightSpeed", &C::HeightSpeed);
    t.field("CameraOffset", &C::CameraOffset);
    t.field("isShaking", &C::isShaking);
    t.field("shakeFactor", &C::shakeFactor);
    t.field("shakeTimer", &C::shakeTimer);
    t.field("shakeSmoothness", &C::shakeSmoothness);
    t.field("actualShakeTimer", &C::actualShakeTimer);
    t.field("isExpShaking", &C::isExpShaking);
    t.field("shakeExpFactor", &C::shakeExpFactor);
    t.field("shakeExpTimer", &C::shakeExpTimer);
    t.field("shakeExpSmoothness", &C::shakeExpSmoothness);
    t.field("actualExpShakeTimer", &C::actualExpShakeTimer);
    t.field("movShaking", &C::movShaking);
    t.message(msg::EnableBlood, &C::EnableBlood);
}

void KvTopDownCamera::Shake(float factor, float duration) {
    // A shake with no time to run would divide its strength by zero.
    if (!(duration > 0)) return;
    // A new request replaces a running light shake outright, strength and time alike; nothing adds
    // up.
    shakeFactor = factor;
    shakeTimer = duration;
    actualShakeTimer = duration;
    isShaking = true;
}

void KvTopDownCamera::ExplosionShake(float factor, float duration) {
    if (!(duration > 0)) return;
    shakeExpFactor = factor;
    shakeExpTimer = duration;
    actualExpShakeTimer = duration;
    isExpShaking = true;
}

rs::Camera* KvTopDownCamera::rigCamera() const {
    return entity().getComponentInChildren<rs::Camera>(true);
}

void KvTopDownCamera::EnableBlood() {
    rs::Camera* cam = rigCamera();
    if (!cam) return;
    const int layer = engine().layerFromName("Blood");
    // Shifting by a negative index would be undefined, so the mask stays as it is when the layer
    // is not found.
    if (layer < 0) return;
    const uint32_t bit = 1u << layer;
    if (showBlood) {
        cam->cullingMask.bits &= ~bit;
        showBlood = false;
    } else {
        cam->cullingMask.bits |= bit;
        showBlood = true;
    }
}

rs::Vec3 KvTopDownCamera::CalculateRandomShake(float shakeFac, bool isExplosion) {
    rs::Random& r = engine().random();
    const float lo = -shakeFac, hi = shakeFac;
    randomShakePos = {RandomRange(r, lo, hi), RandomRange(r, lo, hi), RandomRange(r, lo, hi)};
    const float left = isExplosion ? actualExpShakeTimer : actualShakeTimer;
    const float whole = isExplosion ? shakeExpTimer : shakeTimer;
    if (!(whole > 0)) return rs::Vec3(0);
    // The shake fades linearly: with 0.05 of 0.2 seconds left, the draw keeps a quarter of its
    // size.
    return randomShakePos * (left / whole);
}

void KvTopDownCamera::start() {
    actualShakeTimer = shakeTimer;
}

void KvTopDownCamera::update() {
    if (engine().input().getKeyDown(rs::Key::B)) EnableBlood();
}

void KvTopDownCamera::lateUpdate() {
    followAndShake(engine().time().deltaTime());
}

void KvTopDownCamera::followAndShake(float dt) {
    rs::Transform& rig = transform();
    // Last frame's shake comes off first: the follow works on the unshaken position.
    if (shakeOffset_ != rs::Vec3(0)) {
        // The offset went on in local space, so it has to come off in local space too.
        rig.setLocalPosition(rig.localPosition() - shakeOffset_);
        shakeOffset_ = rs::Vec3(0);
    }
    if (rs::Entity* target = TargetToFollow.get()) {
        rig.setPosition(lerp3(rig.position(), target->transform().position(), FollowSpeed * dt));
        ActualHeight = rs::math::lerp(ActualHeight, TargetHeight + targetHeightOffset, dt * HeightSpeed);
        if (rs::Entity* offset = CameraOffset.get())
            offset->transform().setLocalPosition({0, 0, ActualHeight});
    }
    // One kind of shake a frame; a blast's wins and the gunfire's countdown waits for it.
    float* left = nullptr;
    float factor = 0, smooth = 0;
    bool explosion = false;
    if (isExpShaking) {
        // The shake has run out. Its last offset is already off, so returning here leaves the rig
        // on the followed position; the countdown is refilled, and a waiting gunfire shake resumes
        // next frame.
        if (actualExpShakeTimer < 0) {
            isExpShaking = false;
            actualExpShakeTimer = shakeExpTimer;
            return;
        }
        left = &actualExpShakeTimer;
        factor = shakeExpFactor, smooth = shakeExpSmoothness, explosion = true;
    } else if (isShaking) {
        if (actualShakeTimer < 0) {
            isShaking = false;
            actualShakeTimer = shakeTimer;
            return;
        }
        left = &actualShakeTimer;
        factor = shakeFactor, smooth = shakeSmoothness;
    }
    if (!left) return;
    *left -= dt;
    const rs::Vec3 jolt = CalculateRandomShake(factor, explosion);
    // Only a share of the jolt is applied: a smoothness of 5 at dt 0.02 gives 0.1, so a factor of
    // 3 moves the rig by at most 0.3 on each axis.
    shakeOffset_ = lerp3(rs::Vec3(0), jolt, smooth * dt);
    rig.setLocalPosition(rig.localPosition() + shakeOffset_);
}

}  // namespace game
