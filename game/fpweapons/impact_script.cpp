/*
 * Plays one randomly chosen impact sound at start and destroys the entity after despawnTimer
 * seconds, whether or not a sound could be played.
 */
#include "game/fpweapons/impact_script.h"

#include "game/common/random_ranges.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(ImpactScript, "ImpactScript") {
    t.field("despawnTimer", &ImpactScript::despawnTimer);
    t.field("impactSounds", &ImpactScript::impactSounds);
    t.field("audioSource", &ImpactScript::audioSource);
}

void ImpactScript::start() {
    startRoutine(DespawnTimer());
    rs::AudioSource* src = audioSource.get();
    if (!src || impactSounds.empty()) return;
    // The size is passed as the upper bound, so a valid index depends on RandomRange leaving that
    // end out for integers.
    src->clip = impactSounds[static_cast<size_t>(
        RandomRange(engine().random(), 0, static_cast<int>(impactSounds.size())))];
    src->play();
}

rs::Routine ImpactScript::DespawnTimer() {
    co_await rs::Seconds(despawnTimer);
    engine().destroy(entity());
}

}  // namespace game
