#pragma once
// Pays the level's kill reward for a practice figure standing in for a soldier: once, when the
// figure starts to fall. It sits on the figure's "Enemy" marker, so the figures earn coins the
// way soldiers do until the soldier AI takes their place.
#include "platform/core/component.h"

namespace game {

class PracticeKillReward : public rs::Component {
public:
    bool paid = false;
    void lateUpdate() override;
};

}  // namespace game
