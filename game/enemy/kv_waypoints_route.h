#pragma once
// A route of waypoints that an enemy walks (patrol loop, back-and-forth or tower-defence path),
// with the mean wait at each point. Level designers and spawners hand it to enemies; the enemy
// copies the points on its first frame.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvWaypointsRoute : public rs::Component {
public:
    std::vector<rs::Ref<rs::Entity>> waypoints;  // in walking order
    float timeToWait = 3;                        // mean wait at each point; the enemy randomizes it
    // For the level designers' tools only.
    rs::MeshRef waypointMesh;
    bool oneWayPath = false;
};

}  // namespace game
