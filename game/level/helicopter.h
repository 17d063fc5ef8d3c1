#pragma once
// Turns the helicopter about its own vertical axis without end and drops it one floor each time
// its heading passes the window from 20 to 30 degrees.
#include "platform/core/component.h"

namespace game {

class Helicopter : public rs::Component {
public:
    float speed = 0;  // degrees per second; the sign sets the direction
    bool stepped = false;

    void StepDown();
    void start() override;
    void update() override;
};

}  // namespace game
