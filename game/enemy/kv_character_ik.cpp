/*
 * Sets the animator's hand and head goals anew in each IK pass, reading the targets' current
 * positions so that a moving weapon or look target is followed.
 */
#include "game/enemy/kv_character_ik.h"

namespace game {

RS_COMPONENT(KvCharacterIK, "KvCharacterIK") {
    t.field("animator", &KvCharacterIK::animator);
    t.field("ikActive", &KvCharacterIK::ikActive);
    t.field("leftHandTarget", &KvCharacterIK::leftHandTarget);
    t.field("lookObj", &KvCharacterIK::lookObj);
}

void KvCharacterIK::start() {
    animator = getComponent<rs::Animator>();
}

void KvCharacterIK::onAnimatorIK(int) {
    rs::Animator* a = animator.get();
    if (!a) return;
    // Weights are set to zero explicitly, since returning alone would not release goals set by an
    // earlier pass.
    if (!ikActive) {
        a->setIKPositionWeight(rs::IkGoal::LeftHand, 0);
        a->setIKRotationWeight(rs::IkGoal::LeftHand, 0);
        a->setLookAtWeight(0);
        return;
    }
    // Head and hand are handled separately, so one target can be null while the other still works.
    if (rs::Entity* look = lookObj.get()) {
        a->setLookAtWeight(1);
        a->setLookAtPosition(look->transform().position());
    }
    if (rs::Entity* hand = leftHandTarget.get()) {
        a->setIKPositionWeight(rs::IkGoal::LeftHand, 1);
        a->setIKRotationWeight(rs::IkGoal::LeftHand, 1);
        a->setIKPosition(rs::IkGoal::LeftHand, hand->transform().position());
        a->setIKRotation(rs::IkGoal::LeftHand, hand->transform().rotation());
    }
}

}  // namespace game
