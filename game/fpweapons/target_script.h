#pragma once
// A pop-up target: falls when hit and stands up again after a random delay, ready for the next
// hit. Hits while it is down change nothing.
#include "platform/audio/audio.h"
#include "platform/core/component.h"

namespace game {

class TargetScript : public rs::Component {
public:
    float randomTime = 0;
    bool routineStarted = false;
    bool isHit = false;
    float minTime = 0;
    float maxTime = 0;
    rs::AudioClipRef upSound;
    rs::AudioClipRef downSound;
    rs::Ref<rs::AudioSource> audioSource;

    void update() override;

private:
    rs::Routine DelayTimer();
    void PlayClip(const char* animation, const rs::AudioClipRef& sound);
};

}  // namespace game
