/*
 * Runs a target's fall and return from two flags. When update sees isHit without routineStarted,
 * it plays the fall and starts DelayTimer, which waits, plays the rise and clears both flags.
 */
#include "game/fpweapons/target_script.h"

#include "game/common/random_ranges.h"
#include "platform/animation/animation.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(TargetScript, "TargetScript") {
    t.field("randomTime", &TargetScript::randomTime);
    t.field("routineStarted", &TargetScript::routineStarted);
    t.field("isHit", &TargetScript::isHit);
    t.field("minTime", &TargetScript::minTime);
    t.field("maxTime", &TargetScript::maxTime);
    t.field("upSound", &TargetScript::upSound);
    t.field("downSound", &TargetScript::downSound);
    t.field("audioSource", &TargetScript::audioSource);
}

// Animation and sound are independent: a target lacking one still plays the other.
void TargetScript::PlayClip(const char* animation, const rs::AudioClipRef& sound) {
    if (rs::Animation* anim = getComponent<rs::Animation>()) anim->play(animation);
    if (rs::AudioSource* ref = audioSource.get())
        if (rs::AudioSource* src = ref->entity().getComponent<rs::AudioSource>()) {
            src->clip = sound;
            src->play();
        }
}

void TargetScript::update() {
    // Drawn anew each frame, hit or not; DelayTimer uses the value it finds when its wait begins.
    randomTime = RandomRange(engine().random(), minTime, maxTime);
    if (isHit && !routineStarted) {
        PlayClip("target_down", downSound);
        startRoutine(DelayTimer());
        routineStarted = true;
    }
}

rs::Routine TargetScript::DelayTimer() {
    co_await rs::Seconds(randomTime);
    PlayClip("target_up", upSound);
    // isHit stays true through the wait and is cleared here, so a hit in between is not kept for
    // another fall.
    isHit = false;
    routineStarted = false;
}

}  // namespace game
