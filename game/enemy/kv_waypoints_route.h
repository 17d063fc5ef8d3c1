#pragma once
// A route of waypoints that an enemy walks (patrol loop, back-and-forth or tower-defence path),
// with the mean wait at each point.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"

namespace game {

class KvWaypointsRoute : public rs::Component {
public:
    std::vector<rs::Ref<rs::Entity>> waypoints;
    float timeToWait = 3;
};

}  // namespace game
