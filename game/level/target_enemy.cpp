/*
 * Turns the isHit flag, set from outside, into a death pose and a delayed removal. update()
 * consumes the flag in the frame it sees it.
 */
#include "game/level/target_enemy.h"

#include <string>

#include "game/common/random_ranges.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(TargetEnemy, "TargetEnemy") {
    t.field("randomTime", &TargetEnemy::randomTime);
    t.field("routineStarted", &TargetEnemy::routineStarted);
    t.field("isHit", &TargetEnemy::isHit);
    t.field("audioSource", &TargetEnemy::audioSource);
    t.field("Anim", &TargetEnemy::Anim);
    t.field("randomDeath", &TargetEnemy::randomDeath);
}

void TargetEnemy::start() {
    Anim = getComponent<rs::Animator>();
}

void TargetEnemy::update() {
    if (!isHit) return;
    // The upper bound is exclusive: the result is 1 to 4, matching the parameters "Death1" to
    // "Death4".
    randomDeath = RandomRange(engine().random(), 1, 5);
    if (rs::Animator* a = Anim.get()) a->setBool("Death" + std::to_string(randomDeath), true);
    startRoutine(DelayTimer());
    // Cleared so that one hit starts one removal timer, not one per frame.
    isHit = false;
}

rs::Routine TargetEnemy::DelayTimer() {
    co_await rs::Seconds(2.0);
    engine().destroy(entity());
}

}  // namespace game
