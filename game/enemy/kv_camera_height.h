#pragma once
// The height a top-down camera aims for, as the camera-height zones see it. The top-down cameras
// implement it; a zone reaches a character's camera through the character's controller
// (KvCharControllerLink::PlayerCamera) and looks for this on that camera's entity.
namespace game {

class KvCameraHeight {
public:
    virtual ~KvCameraHeight() = default;
    virtual float TargetHeight() const = 0;
    virtual void SetTargetHeight(float height) = 0;
};

}  // namespace game
