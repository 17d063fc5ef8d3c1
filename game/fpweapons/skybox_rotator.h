#pragma once
// Turns the scene's sky by `RotationPerSecond` degrees per second of game time while switched on.
#include "platform/core/component.h"

namespace game {

class SkyboxRotator : public rs::Component {
public:
    float RotationPerSecond = 1;
    bool _rotate = false;

    void update() override;
    // Bound to a toggle or a button.
    void ToggleSkyboxRotation() { _rotate = !_rotate; }
};

}  // namespace game
