#pragma once
// A bullet's impact effect: one of its sounds, then gone after a while.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/component.h"

namespace game {

class ImpactScript : public rs::Component {
public:
    float despawnTimer = 10;
    std::vector<rs::AudioClipRef> impactSounds;
    rs::Ref<rs::AudioSource> audioSource;

    void start() override;

private:
    rs::Routine DespawnTimer();
};

}  // namespace game
