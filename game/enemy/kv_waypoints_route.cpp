/*
 * Exposes the route's data under string names for the component system; nothing here acts on the
 * route itself.
 */
#include "game/enemy/kv_waypoints_route.h"

namespace game {

RS_COMPONENT(KvWaypointsRoute, "KvWaypointsRoute") {
    t.field("waypoints", &KvWaypointsRoute::waypoints);
    t.field("timeToWait", &KvWaypointsRoute::timeToWait);
    t.field("waypointMesh", &KvWaypointsRoute::waypointMesh);
    t.field("oneWayPath", &KvWaypointsRoute::oneWayPath);
}

}  // namespace game
