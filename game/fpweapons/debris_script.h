#pragma once
// A piece of debris that clatters when it lands hard (a relative speed above 50).
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/component.h"

namespace game {

class DebrisScript : public rs::Component {
public:
    std::vector<rs::AudioClipRef> debrisSounds;
    rs::Ref<rs::AudioSource> audioSource;

    void onCollisionEnter(const rs::Collision& collision) override;
};

}  // namespace game
