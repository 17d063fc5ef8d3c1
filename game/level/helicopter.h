#pragma once
// Turns the helicopter about its own vertical axis without end and drops it one floor each time
// its heading passes the window from 20 to 30 degrees, down to the lowest floor: there it keeps
// circling at the height it had over the top floor, however long the level lasts.
//
// It holds a floor while a soldier still stands on it (or on a floor above): from below a floor's
// slab hides its soldiers from the player and the player from them, so a floor left behind with
// soldiers on it could never be cleared and the level never won.
#include <limits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class FloorManager;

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
    // The height of the floor the helicopter is over now (its height less the one it had over
    // the top floor); -infinity without floors.
    float currentFloorHeight() const;
    // True while an enemy stands on the current floor or above it: awake ("Enemy"-tagged and
    // active) or still asleep in a floor's inactive enemy group. The helicopter does not descend
    // then.
    bool enemiesStandingAtOrAbove() const;

private:
    void findFloors();
    bool floorsFound_ = false;
    float lowestHeight_ = -std::numeric_limits<float>::infinity();
    float overTop_ = 0;  // the helicopter's height over the top floor on the first frame
    std::vector<rs::Ref<FloorManager>> floors_;
};

}  // namespace game
