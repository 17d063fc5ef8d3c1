/*
 * Starts removal and the light flash as separate routines, then plays one random clip. The
 * routines come before the sound checks, so an effect with no source or no clips still flashes and
 * is removed.
 */
#include "game/fpweapons/explosion_script.h"

#include "game/common/random_ranges.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(ExplosionScript, "ExplosionScript") {
    t.field("despawnTime", &ExplosionScript::despawnTime);
    t.field("lightDuration", &ExplosionScript::lightDuration);
    t.field("lightFlash", &ExplosionScript::lightFlash);
    t.field("explosionSounds", &ExplosionScript::explosionSounds);
    t.field("audioSource", &ExplosionScript::audioSource);
}

void ExplosionScript::start() {
    startRoutine(DestroyTimer());
    startRoutine(LightFlash());
    rs::AudioSource* src = audioSource.get();
    if (!src || explosionSounds.empty()) return;
    src->clip = explosionSounds[static_cast<size_t>(
        RandomRange(engine().random(), 0, static_cast<int>(explosionSounds.size())))];
    src->play();
}

rs::Routine ExplosionScript::DestroyTimer() {
    co_await rs::Seconds(despawnTime);
    engine().destroy(entity());
}

rs::Routine ExplosionScript::LightFlash() {
    if (rs::Light* l = lightFlash.get()) l->setEnabled(true);
    co_await rs::Seconds(lightDuration);
    // The light is fetched again after the wait instead of keeping the pointer, since it may have
    // gone in the meantime.
    if (rs::Light* l = lightFlash.get()) l->setEnabled(false);
}

}  // namespace game
