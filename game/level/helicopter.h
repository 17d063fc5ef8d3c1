#pragma once
// Turns the helicopter about its own vertical axis without end and drops it one floor each time
// its heading passes the window from 20 to 30 degrees, down to the lowest floor: there it keeps
// circling at the height it had over the top floor, however long the level lasts.
#include <limits>

#include "platform/core/component.h"

namespace game {

class Helicopter : public rs::Component {
public:
    float speed = 0;  // degrees per second; the sign sets the direction
    bool stepped = false;

    void StepDown();
    void start() override;
    void update() override;

    // The height the descents stop at: as high over the lowest floor of the level (the floors
    // are the entities with a FloorManager, found on the first frame) as the helicopter was over
    // the top floor then. Without floors there is no bound.
    float lowestHeight() const { return lowestHeight_; }

private:
    void findFloors();
    bool floorsFound_ = false;
    float lowestHeight_ = -std::numeric_limits<float>::infinity();
};

}  // namespace game
