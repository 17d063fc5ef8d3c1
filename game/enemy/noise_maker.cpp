#include "game/enemy/noise_maker.h"

#include <algorithm>

#include "game/common/messages.h"
#include "game/common/tags.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(NoiseMaker, "NoiseMaker") {
    t.field("height", &NoiseMaker::height);
    t.message(msg::MakeNoise, &NoiseMaker::MakeNoise);
}

void NoiseMaker::MakeNoise(float loudness) {
    if (!(loudness > 0)) return;
    rs::SphereCollider* sphere = sphere_.get();
    if (!sphere) {
        rs::Engine& e = engine();
        rs::Entity& noise = e.createEntity("Shot Noise", &entity());
        noise.setTag(tags::Noise);
        // Out of every ordinary ray's way: only trigger contacts matter.
        noise.setLayer(e.layerFromName("Ignore Raycast"));
        noise.transform().setLocalPosition({0, height, 0});
        sphere = noise.addComponent<rs::SphereCollider>();
        sphere->setTrigger(true);
        sphere->setEnabled(false);
        sphere_ = sphere;
    }
    // Two shots before the next step: the louder one carries.
    const bool open = stepsOpen_ >= 0;
    sphere->setRadius(open ? std::max(sphere->radius(), loudness) : loudness);
    sphere->setEnabled(true);
    stepsOpen_ = 0;
}

void NoiseMaker::fixedUpdate() {
    if (stepsOpen_ < 0) return;
    // Open through one whole step, so its contacts are found and reported, then closed: the
    // next shot opens it afresh and is heard again.
    if (stepsOpen_ >= 1) {
        if (rs::SphereCollider* sphere = sphere_.get()) sphere->setEnabled(false);
        stepsOpen_ = -1;
        return;
    }
    ++stepsOpen_;
}

}  // namespace game
