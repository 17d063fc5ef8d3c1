#pragma once
// The exit of a top-down level, under the game setup's entity: every physics step a player
// stands in it, it reports that player ("PlayerReachedEndZone" upwards); the game setup counts
// each player once and ends the level when all of them are in and the objectives are clear.
#include "platform/core/component.h"
#include "platform/physics/physics.h"

namespace game {

class KvEndLevelZone : public rs::Component {
public:
    // The first step inside reports an entry, the later ones a stay: both count as standing inside.
    void onTriggerEnter(rs::Collider& other) override { onTriggerStay(other); }
    void onTriggerStay(rs::Collider& other) override;
};

}  // namespace game
