#pragma once
// The first-person body: a capsule on a rigid body that never tips, plus a separate arms rig that
// carries the camera and the gun. The look field turns body and arms every physics step; named
// axes walk, run and jump; a looping footstep sound plays while the body moves on the ground.
#include <array>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/physics/physics.h"

namespace rs {
class Input;
}

namespace game {
class FixedTouchField;
}

namespace game::FPSControllerTAMO {

class FpsControllerTAMO : public rs::Component {
public:
    // The input names the controller reads, kept with the component's scene data.
    struct FpsInput {
        std::string rotateX = "Mouse X";
        std::string rotateY = "Mouse Y";
        std::string move = "Horizontal";
        std::string strafe = "Vertical";
        std::string run = "Fire3";
        std::string jump = "Jump";

        float RotateX(const rs::Input& in) const;
        float RotateY(const rs::Input& in) const;
        float Move(const rs::Input& in) const;
        float Strafe(const rs::Input& in) const;
        bool Run(const rs::Input& in) const;
        bool Jump(const rs::Input& in) const;
    };

    // Critically damped smoothing with no speed limit over one step of dt seconds.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

    // Smoothed turn increment in degrees; the target is first brought to the equivalent angle
    // nearest the current one.
    class SmoothRotation {
    public:
        explicit SmoothRotation(float startAngle = 0) : _current(startAngle) {}
        float Update(float target, float smoothTime, float dt);
        void Current(float value) { _current = value; }
        float current() const { return _current; }
        float _current;
        float _currentVelocity = 0;
    };

    class SmoothVelocity {
    public:
        float Update(float target, float smoothTime, float dt);
        void Current(float value) { _current = value; }
        float current() const { return _current; }
        float _current = 0;
        float _currentVelocity = 0;
    };

    rs::Ref<rs::Entity> arms;
    rs::Vec3 armPosition{0};
    rs::AudioClipRef walkingSound;
    rs::AudioClipRef runningSound;
    float walkingSpeed = 5;
    float runningSpeed = 9;
    float movementSmoothness = 0.125f;
    float jumpForce = 35;
    float mouseSensitivity = 7;
    float rotationSmoothness = 0.05f;
    float minVerticalAngle = -90;
    float maxVerticalAngle = 90;
    FpsInput input;
    rs::Ref<rs::Rigidbody> _rigidbody;
    rs::Ref<rs::CapsuleCollider> _collider;
    rs::Ref<rs::AudioSource> _audioSource;
    SmoothRotation _rotationX;
    SmoothRotation _rotationY;
    SmoothVelocity _velocityX;
    SmoothVelocity _velocityZ;
    bool _isGrounded = false;
    std::array<rs::RaycastHit, 8> _groundCastResults{};
    std::array<rs::RaycastHit, 8> _wallCastResults{};
    rs::Ref<FixedTouchField> ftf;
    // The look field measures per frame and the turn runs per physics step. Every frame's delta
    // goes into a pool, with the game time that frame covered, after the frame's updates; each
    // step takes the share of the pool that its own time covers. So every pixel turns the view
    // exactly once, at the rate the finger moved: several steps in one frame split the frame's
    // delta, and a frame with no step keeps it for the next. The turn per pixel is then the same
    // at any frame rate.
    rs::Vec2 _lookPool{0};
    float _lookPoolTime = 0;
    rs::Vec2 _stepLook{0};

    // The unsmoothed turn of the current step: its look delta times mouseSensitivity.
    float RotationXRaw() const;
    float RotationYRaw() const;

    void ValidateRotationRestriction();
    static float NormalizeAngle(float angle);

    void start() override;
    void update() override;
    void lateUpdate() override;
    void fixedUpdate() override;
    void onCollisionEnter(const rs::Collision&) override { GroundCheck(); }
    void onCollisionStay(const rs::Collision&) override { GroundCheck(); }

    // The ground test run on every contact report, and the wall test for a velocity.
    void GroundCheck();
    bool CheckCollisionsWithWalls(const rs::Vec3& velocity);

private:
    void RotateCameraAndCharacter();
    void MoveCharacter();
    void PlayFootstepSounds();
    void Jump();
    float RestrictVerticalRotation(float mouseY) const;
    rs::PhysicsWorld* world() const;
};

}  // namespace game::FPSControllerTAMO

namespace rs {
template <>
struct FieldCodec<game::FPSControllerTAMO::FpsControllerTAMO::FpsInput>
    : FieldCodecCopyByValue<game::FPSControllerTAMO::FpsControllerTAMO::FpsInput> {
    using V = game::FPSControllerTAMO::FpsControllerTAMO::FpsInput;
    static void read(const DataReader& j, V& v, ReadContext& c);
    static void write(const V& v, DataWriter& out, WriteContext& c);
};
}  // namespace rs
