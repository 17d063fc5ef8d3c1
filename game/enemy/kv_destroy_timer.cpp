/*
 * Counts up to DestroyTime, optionally fading a renderer, then retires the entity in one of two
 * ways. With pooling the entity is only deactivated and its effect, built once in start, is shown
 * again; otherwise a new effect is spawned and the entity destroyed. In both modes the effect
 * needs DestroyFX and DestroyFXPos.
 */
#include "game/enemy/kv_destroy_timer.h"

#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(KvDestroyTimer, "KvDestroyTimer") {
    t.field("UseObjectPooling", &KvDestroyTimer::UseObjectPooling);
    t.field("ActualDestroyFX", &KvDestroyTimer::ActualDestroyFX);
    t.field("DestroyTime", &KvDestroyTimer::DestroyTime);
    t.field("DestroyFX", &KvDestroyTimer::DestroyFX);
    t.field("DestroyFXPos", &KvDestroyTimer::DestroyFXPos);
    t.field("Timer", &KvDestroyTimer::Timer);
    t.field("Fade", &KvDestroyTimer::Fade);
    t.field("FadeMaterial", &KvDestroyTimer::FadeMaterial);
    t.field("FadeCurve", &KvDestroyTimer::FadeCurve);
}

void KvDestroyTimer::onEnable() {
    // A pooled entity comes back with its old time, so without this reset it would expire at once.
    Timer = 0;
}

void KvDestroyTimer::start() {
    if (!UseObjectPooling) return;
    if (rs::Entity* fx = DestroyFX.get()) {
        const rs::Entity* at = DestroyFXPos.get();
        rs::Entity& made = engine().instantiate(*fx, at ? at->transform().position() : transform().position(),
                                                rs::math::kIdentity);
        made.setActive(false);
        ActualDestroyFX = &made;
    }
}

void KvDestroyTimer::update() {
    Timer += engine().time().deltaTime();
    if (Fade)
        if (rs::Renderer* r = FadeMaterial.get()) {
            // Two seconds into a DestroyTime of 4 gives 0.5. The last frame can pass 1, because
            // expiry is tested after the fade.
            const float f = DestroyTime > 0 ? Timer / DestroyTime : 1.0f;
            r->material().setColor("_Color", {1, 1, 1, FadeCurve.evaluate(f)});
        }
    if (Timer > DestroyTime) DestroyThis();
}

void KvDestroyTimer::DestroyThis() {
    rs::Entity* at = DestroyFXPos.get();
    if (UseObjectPooling) {
        if (DestroyFX && at)
            if (rs::Entity* fx = ActualDestroyFX.get()) {
                fx->setActive(true);
                fx->transform().setPosition(at->transform().position());
            }
        entity().setActive(false);
        return;
    }
    if (rs::Entity* fx = DestroyFX.get(); fx && at)
        engine().instantiate(*fx, at->transform().position(), rs::math::kIdentity);
    // Must stay last, here and in update: this component goes with its entity, so no member may be
    // touched afterwards.
    engine().destroyImmediate(entity());
}

}  // namespace game
