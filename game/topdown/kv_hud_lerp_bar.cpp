/*
 * Each frame closes part of the gap between ActualScale and the reference's local scale, then
 * applies the result to its own transform.
 */
#include "game/topdown/kv_hud_lerp_bar.h"

#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(KvHUDLerpBar, "KvHUDLerpBar") {
    t.field("ReferenceGO", &KvHUDLerpBar::ReferenceGO);
    t.field("Speed", &KvHUDLerpBar::Speed);
    t.field("ActualScale", &KvHUDLerpBar::ActualScale);
}

void KvHUDLerpBar::update() {
    rs::Entity* ref = ReferenceGO.get();
    if (!ref) return;
    // The clamp prevents overshoot: 0.5 seconds at Speed 4 gives 2, cut to 1, which lands on the
    // reference.
    const float f = rs::math::clamp01(engine().time().deltaTime() * Speed);
    ActualScale += (ref->transform().localScale() - ActualScale) * f;
    transform().setLocalScale(ActualScale);
}

}  // namespace game
