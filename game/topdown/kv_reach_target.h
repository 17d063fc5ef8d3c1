#pragma once
// The trigger of a reach or hold objective, placed under (or parented under) its objective. A
// plain target reports "ObjComplete" upwards when a player walks in. A hold zone counts its hold
// time down while enough living players stand inside and reports once the time is used up.
//
// Inside means: the set of living characters tagged "Player" whose collider is in the trigger. A
// player who dies, is removed or is switched off inside never reports leaving, so the set is
// pruned every frame rather than counted up and down.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/physics/physics.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvReachTarget : public rs::Component {
public:
    bool isResistZone = false;
    float actualTimer = 0;
    bool countTimer = false;
    int playerCount = 0;
    int totalPlayers = 1;
    bool timeReached = false;
    rs::Ref<rs::Entity> textInfo;
    std::string textInfoContent;
    rs::Color color{1, 1, 1, 1};

    void start() override;
    void update() override;
    void onTriggerEnter(rs::Collider& other) override;
    void onTriggerExit(rs::Collider& other) override;

private:
    void recount();
    std::vector<rs::Ref<rs::Entity>> inside_;
    std::vector<int> colliders_;  // per entry of inside_
};

}  // namespace game
