#pragma once
// A practice figure: one bullet hit plays one of its four death animations and removes it two
// seconds later. It has no health and takes no damage values.
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"

namespace game {

class TargetEnemy : public rs::Component {
public:
    float randomTime = 0;
    bool routineStarted = false;
    bool isHit = false;
    rs::Ref<rs::AudioSource> audioSource;
    rs::Ref<rs::Animator> Anim;
    int randomDeath = 0;

    void start() override;
    void update() override;

private:
    rs::Routine DelayTimer();
};

}  // namespace game
