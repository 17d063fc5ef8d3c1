#pragma once
// Arm IK: in the animator's IK pass the left hand reaches for leftHandTarget (the weapon's
// "ArmIK" point) and the head looks at lookObj. With ikActive off, hand and head are let go at
// once.
#include "platform/animation/animation.h"
#include "platform/core/component.h"
#include "platform/core/entity.h"

namespace game {

class KvCharacterIK : public rs::Component {
public:
    rs::Ref<rs::Animator> animator;  // the entity's own, found at start
    bool ikActive = true;
    rs::Ref<rs::Entity> leftHandTarget;
    rs::Ref<rs::Entity> lookObj;

    void start() override;
    void onAnimatorIK(int layer) override;
};

}  // namespace game
