#pragma once
// An ejected cartridge case: flung out with a random push and spin, tumbling, with a tinkle when
// it lands, then gone.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/component.h"

namespace game {

class CasingScript : public rs::Component {
public:
    float minimumXForce = 0, maximumXForce = 0;
    float minimumYForce = 0, maximumYForce = 0;
    float minimumZForce = 0, maximumZForce = 0;
    float minimumRotation = 0, maximumRotation = 0;
    float despawnTime = 0;
    std::vector<rs::AudioClipRef> casingSounds;
    rs::Ref<rs::AudioSource> audioSource;
    float speed = 2500;

    void awake() override;
    void start() override;
    void fixedUpdate() override;

private:
    rs::Routine RemoveCasing();
    rs::Routine PlaySound();
};

}  // namespace game
