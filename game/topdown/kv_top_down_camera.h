#pragma once
// A top-down camera rig: the entity follows a target with a lag, keeps its child offset entity
// (the one that holds the camera) at a height that eases towards a target height, and shakes on
// request: a light shake for gunfire, a stronger one for blasts. Key B hides or shows the "Blood"
// layer on the rig's camera. Every top-down character carries one as its own camera; weapons,
// bullets and props find it by the rig entity's name, "PlayerCamera".
//
// The shake is an offset of its own laid over the followed position and taken off again before
// the next follow step, so a rig without a target shakes in place instead of drifting away.
#include "game/kitweapons/kv_camera_shaker.h"
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"

namespace rs {
class Camera;
}

namespace game {

class KvTopDownCamera : public rs::Component, public KvCameraShaker {
public:
    // Transforms are held as the entities that own them.
    float FollowSpeed = 1;
    rs::Ref<rs::Entity> TargetToFollow;
    float TargetHeight = 0;
    float targetHeightOffset = -1;
    float ActualHeight = 0;
    float HeightSpeed = 1;
    rs::Ref<rs::Entity> CameraOffset;
    bool isShaking = false;
    float shakeFactor = 3;
    float shakeTimer = 0.2f;
    float shakeSmoothness = 5;
    float actualShakeTimer = 0.2f;
    bool isExpShaking = false;
    float shakeExpFactor = 5;
    float shakeExpTimer = 1;
    float shakeExpSmoothness = 3;
    float actualExpShakeTimer = 1;
    float movShaking = 1;

    // KvCameraShaker. A duration of 0 or less starts no shake.
    void Shake(float factor, float duration) override;
    void ExplosionShake(float factor, float duration) override;

    // Toggles the "Blood" layer on the first camera of the rig (the rig itself included).
    void EnableBlood();
    // Three uniform draws in [-shakeFac, shakeFac], scaled by the share of the shake left.
    rs::Vec3 CalculateRandomShake(float shakeFac, bool isExplosion);

    void start() override;
    void update() override;
    void lateUpdate() override;

    // The first camera in the rig, itself included; null when there is none.
    rs::Camera* rigCamera() const;
    bool bloodShown() const { return showBlood; }
    // The shake laid over the followed position this frame.
    const rs::Vec3& shakeOffset() const { return shakeOffset_; }
    const rs::Vec3& lastRandomShake() const { return randomShakePos; }

protected:
    // Follow and height, then the shake; the late tick of every rig.
    void followAndShake(float dt);

private:
    rs::Vec3 randomShakePos{0};
    bool showBlood = true;
    rs::Vec3 shakeOffset_{0};
};

}  // namespace game
