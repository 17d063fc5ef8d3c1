/*
 * Answers a hard collision with one random clip, set on the single source in place of the previous
 * one.
 */
#include "game/fpweapons/debris_script.h"

#include "game/common/random_ranges.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace game {

RS_COMPONENT(DebrisScript, "DebrisScript") {
    t.field("debrisSounds", &DebrisScript::debrisSounds);
    t.field("audioSource", &DebrisScript::audioSource);
}

void DebrisScript::onCollisionEnter(const rs::Collision& collision) {
    // Exactly 50 is still silent. Only the length counts, so a fast glancing scrape sounds like a
    // head-on hit.
    if (glm::length(collision.relativeVelocity) <= 50) return;
    rs::AudioSource* source = audioSource.get();
    if (!source || debrisSounds.empty()) return;
    source->clip = debrisSounds[static_cast<size_t>(
        RandomRange(engine().random(), 0, static_cast<int>(debrisSounds.size())))];
    source->play();
}

}  // namespace game
