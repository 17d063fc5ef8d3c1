#pragma once
// Mouse look that turns only while "Look" is held and averages the last readings, so the view
// eases instead of jumping: the entity pitches, its parent yaws.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace game {

class SmoothMouseLook : public rs::Component {
public:
    enum RotationAxes : int { MouseXAndY = 0, MouseX = 1, MouseY = 2 };

    RotationAxes axes = MouseXAndY;
    float sensitivityX = 15;
    float sensitivityY = 15;
    float minimumX = -360, maximumX = 360;
    float minimumY = -60, maximumY = 60;
    float rotationX = 0, rotationY = 0;
    std::vector<float> rotArrayX, rotArrayY;
    float rotAverageX = 0, rotAverageY = 0;
    float frameCounter = 20;
    rs::Quat originalRotation{1, 0, 0, 0};
    rs::Quat parentOriginalRotation{1, 0, 0, 0};

    void start() override;
    void update() override;

    static float ClampAngle(float angle, float min, float max);

private:
    float average(float axisValue, float sensitivity, float& rotation, std::vector<float>& list, float min,
                  float max) const;
};

}  // namespace game
