#pragma once
// An explosion effect: a short flash of light, one of its sounds, then gone after a while.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/rendering/rendering.h"

namespace game {

class ExplosionScript : public rs::Component {
public:
    float despawnTime = 10;
    float lightDuration = 0.02f;
    rs::Ref<rs::Light> lightFlash;
    std::vector<rs::AudioClipRef> explosionSounds;
    rs::Ref<rs::AudioSource> audioSource;

    void start() override;

private:
    rs::Routine DestroyTimer();
    rs::Routine LightFlash();
};

}  // namespace game
