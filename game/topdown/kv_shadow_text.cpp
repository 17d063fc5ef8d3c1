/*
 * Mirrors the string and active flag of one text entity onto the text component beside it each
 * frame, and does nothing while either end is missing.
 */
#include "game/topdown/kv_shadow_text.h"

namespace game {

RS_COMPONENT(KvShadowText, "KvShadowText") {
    t.field("text", &KvShadowText::text);
    t.field("textComponent", &KvShadowText::textComponent);
}

void KvShadowText::start() {
    textComponent = getComponent<rs::Text>();
}

void KvShadowText::update() {
    rs::Text* own = textComponent.get();
    rs::Entity* source = text.get();
    if (!own || !source) return;
    own->setEnabled(source->activeSelf());
    if (const rs::Text* from = source->getComponent<rs::Text>()) own->text = from->text;
}

}  // namespace game
