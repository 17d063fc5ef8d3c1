/*
 * Pulses an image's colour along a curve over game time. The first frame stores the image and its
 * colour, and each update blends from that stored colour, so the changes never build up.
 */
#include "game/topdown/kv_hud_animate_image_color.h"

#include "game/topdown/kv_hud_color_blend.h"
#include "platform/core/engine.h"
#include "platform/core/entity.h"

namespace game {

RS_COMPONENT(KvHUDAnimateImageColor, "KvHUDAnimateImageColor") {
    using C = KvHUDAnimateImageColor;
    t.field("Speed", &C::Speed);
    t.field("colorCurve", &C::colorCurve);
    t.field("targetColor", &C::targetColor);
    t.field("tempColor", &C::tempColor);
    t.field("imageComponent", &C::imageComponent);
    t.field("originalColor", &C::originalColor);
}

void KvHUDAnimateImageColor::start() {
    imageComponent = getComponent<rs::Image>();
    if (rs::Image* g = imageComponent.get()) originalColor = g->color;
}

void KvHUDAnimateImageColor::update() {
    rs::Image* g = imageComponent.get();
    if (!g) return;
    // Speed scales the clock: at 3 seconds and Speed 2 the curve is read at 6.
    const float weight = colorCurve.evaluate(static_cast<float>(engine().time().time()) * Speed);
    tempColor = kv::BlendColor(originalColor, targetColor, weight);
    g->color = tempColor;
}

}  // namespace game
