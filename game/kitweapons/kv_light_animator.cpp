#include "game/kitweapons/kv_light_animator.h"

#include "game/common/messages.h"
#include "platform/core/engine.h"
#include "platform/core/entity.h"

namespace game {

RS_COMPONENT(KvLightAnimator, "KvLightAnimator") {
    t.field("Factor", &KvLightAnimator::Factor);
    t.field("initialFactor", &KvLightAnimator::initialFactor);
    t.field("EndFactor", &KvLightAnimator::EndFactor);
    t.field("Timer", &KvLightAnimator::Timer);
    t.field("Animate", &KvLightAnimator::Animate);
    t.message(msg::AnimateLight, &KvLightAnimator::AnimateLight);
}

void KvLightAnimator::awake() {
    light_ = entity().getComponent<rs::Light>();
}

void KvLightAnimator::AnimateLight(bool animate) {
    Animate = animate;
    Factor = initialFactor;
}

void KvLightAnimator::update() {
    if (!Animate) return;
    Factor -= Timer * engine().time().deltaTime();
    // The last step of a fade overshoots the end value; a light left slightly below it (below
    // zero with the defaults) would glow negatively until the next flash.
    if (Factor <= EndFactor) {
        Factor = EndFactor;
        Animate = false;
    }
    if (!light_) light_ = entity().getComponent<rs::Light>();
    if (rs::Light* light = light_.get()) light->intensity = Factor;
}

}  // namespace game
