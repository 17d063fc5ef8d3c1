/*
 * Recomputes the image's alpha each frame from the animator's first layer, after the updates have
 * run. With the default flash strength, a flash halfway through gives 0.55 * 0.5 = 0.275; outside
 * both named states the alpha is 0.
 */
#include "game/level/damage_overlay.h"

#include <algorithm>

namespace game {

RS_COMPONENT(DamageOverlay, "DamageOverlay") {
    t.field("animator", &DamageOverlay::animator);
    t.field("image", &DamageOverlay::image);
    t.field("flashAlpha", &DamageOverlay::flashAlpha);
    t.field("deadAlpha", &DamageOverlay::deadAlpha);
}

void DamageOverlay::lateUpdate() {
    rs::Animator* a = animator.get();
    rs::Image* img = image.get();
    if (!a || !img) return;
    rs::AnimatorStateInfo s = a->currentState(0);
    float alpha = 0;
    if (s.isName("Flash"))
        alpha = flashAlpha * (1.0f - std::clamp(s.normalizedTime, 0.0f, 1.0f));
    else if (s.isName("Dead"))
        alpha = deadAlpha;
    img->color.a = alpha;
}

}  // namespace game
