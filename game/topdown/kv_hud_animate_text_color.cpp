/*
 * Does for a text what the image animator does for an image: the starting colour is stored once,
 * and each update mixes it with targetColor by the curve's value.
 */
#include "game/topdown/kv_hud_animate_text_color.h"

#include "game/topdown/kv_hud_color_blend.h"
#include "platform/core/engine.h"
#include "platform/core/entity.h"

namespace game {

RS_COMPONENT(KvHUDAnimateTextColor, "KvHUDAnimateTextColor") {
    using C = KvHUDAnimateTextColor;
    t.field("Speed", &C::Speed);
    t.field("colorCurve", &C::colorCurve);
    t.field("targetColor", &C::targetColor);
    t.field("tempColor", &C::tempColor);
    t.field("textComponent", &C::textComponent);
    t.field("originalColor", &C::originalColor);
}

void KvHUDAnimateTextColor::start() {
    textComponent = getComponent<rs::Text>();
    if (rs::Text* g = textComponent.get()) originalColor = g->color;
}

void KvHUDAnimateTextColor::update() {
    rs::Text* g = textComponent.get();
    // An entity without a Text is left alone, and originalColor then keeps its earlier value.
    if (!g) return;
    const float weight = colorCurve.evaluate(static_cast<float>(engine().time().time()) * Speed);
    tempColor = kv::BlendColor(originalColor, targetColor, weight);
    g->color = tempColor;
}

}  // namespace game
