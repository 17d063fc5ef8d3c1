#pragma once
// The height a top-down camera aims for, as the camera-height zones see it. The top-down cameras
// implement it; a zone reaches a character's camera through the character's controller
// (KvCharControllerLink::PlayerCamera) and looks for this on that camera's entity.
namespace game {

class KvCameraHeight {
public:
    virtual ~KvCameraHeight() = default;
    // Named apart from the cameras' own TargetHeight field, which they read and write.
    virtual float CameraTargetHeight() const = 0;
    virtual void SetCameraTargetHeight(float height) = 0;
};

}  // namespace game
