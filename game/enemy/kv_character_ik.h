#pragma once
// Arm IK: while active, the left hand reaches for a target point (the weapon's grip point).
#include "platform/core/component.h"
#include "platform/core/entity.h"

namespace game {

class KvCharacterIK : public rs::Component {
public:
    bool ikActive = false;
    rs::Ref<rs::Entity> leftHandTarget;
};

}  // namespace game
