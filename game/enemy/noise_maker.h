#pragma once
// Turns a character's "MakeNoise" (a gunshot's loudness) into something enemies hear: a trigger
// sphere tagged "Noise", as wide as the noise is loud, centred 1 unit above the character, open
// for one physics step. Every enemy it touches in that step hears it through its trigger entry.
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/physics/physics.h"

namespace game {

class NoiseMaker : public rs::Component {
public:
    float height = 1;  // of the noise's centre above the character

    void MakeNoise(float loudness);
    void fixedUpdate() override;

private:
    rs::Ref<rs::SphereCollider> sphere_;
    int stepsOpen_ = -1;  // -1: closed
};

}  // namespace game
