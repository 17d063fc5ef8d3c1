#include "game/level/practice_kill_reward.h"

#include <string>

#include "game/level/game_manager.h"
#include "game/level/target_enemy.h"
#include "platform/core/entity.h"

namespace game {

RS_COMPONENT(PracticeKillReward, "PracticeKillReward") {
    t.field("paid", &PracticeKillReward::paid);
}

void PracticeKillReward::lateUpdate() {
    if (paid) return;
    // The figure's hit flag lasts a single frame; the death pose it sets stays.
    const TargetEnemy* figure = entity().getComponentInParent<TargetEnemy>();
    const rs::Animator* anim = figure ? figure->Anim.get() : nullptr;
    if (!anim) return;
    for (int i = 1; i <= 4; ++i) {
        if (!anim->getBool("Death" + std::to_string(i))) continue;
        paid = true;
        if (GameManager* gm = GameManager::instance.get()) gm->AddMoney();
        return;
    }
}

}  // namespace game
