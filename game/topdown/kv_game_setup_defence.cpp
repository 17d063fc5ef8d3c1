// KvGameSetup: tower defence. The walkers are the spawners' own soldiers, made tower-defence walkers
// by their spawner; the setup only starts the spawners, counts the walkers and decides the match.
#include <algorithm>
#include <cstdio>

#include "game/enemy/kv_enemy_ai.h"
#include "game/enemy/kv_enemy_spawner.h"
#include "game/topdown/kv_game_setup.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace game {

// The order of the checks decides ties: a destroyed tower comes before a walker that reached it,
// and both come before a win. Held also needs spendable, so zero walkers left is no win by itself.
KvGameSetup::DefenceOutcome KvGameSetup::DefenceOutcomeOf(const DefenceCount& c) {
    // A walker at the tower ends the match even when it was the last one.
    if (c.targetGone) return DefenceOutcome::TargetGone;
    if (c.atTarget) return DefenceOutcome::Lost;
    if (c.spendable && c.walkersLeft == 0) return DefenceOutcome::Held;
    return DefenceOutcome::Playing;
}

// Sums up all spawners afresh on each call. Walkers are counted by what is still to be killed, not
// by who is alive: a MaxCount of 5 with 2 dead leaves 3, including those not yet spawned.
KvGameSetup::DefenceCount KvGameSetup::CountWalkers() const {
    DefenceCount c;
    bool any = false, finite = true;
    for (const rs::Ref<KvEnemySpawner>& ref : enemySpawners) {
        const KvEnemySpawner* s = ref.get();
        if (!s) continue;
        any = true;
        // A single spawner without a limit makes the whole count unspendable, so the match cannot
        // be won by running out of walkers.
        if (s->MaxCount <= 0) finite = false;
        // The floor of 0 stops a spawner with more deaths than MaxCount from lowering the share of
        // the others.
        c.walkersLeft += std::max(0, s->MaxCount - s->TotalSpawnedDead);
        if (s->TargetLost()) c.targetGone = true;
        for (const rs::Ref<rs::Entity>& w : s->OwnSoldiers()) {
            const rs::Entity* e = w.get();
            const KvEnemyAI* ai = e ? e->getComponent<KvEnemyAI>() : nullptr;
            // Dead soldiers are passed over, so one killed at the tower no longer counts as having
            // reached it.
            if (!ai || ai->dead || ai->Health <= 0 || !ai->towerDefenseAI) continue;
            if (ai->actualState == KvEnemyAI::TowerDefensePath && ai->towerDefenseStage == 2)
                c.atTarget = true;
        }
    }
    // Without the any part, a list with no usable spawner would report zero walkers left and count
    // as held at once.
    c.spendable = any && finite;
    return c;
}

// Setup mistakes are only logged and the match still starts. The closing update fills the HUD and
// judges the first state at once, provided the stage is already inGame.
void KvGameSetup::StartTowerDefense() {
    rs::Engine& e = engine();
    int usable = 0;
    for (const rs::Ref<KvEnemySpawner>& ref : enemySpawners) {
        KvEnemySpawner* s = ref.get();
        if (!s) continue;
        ++usable;
        s->towerDefenseAI = true;
        if (s->MaxCount <= 0)
            e.log().error("{}: tower defence: spawner {} has no MaxCount, so its walkers are never spent",
                          entity().path(), s->entity().path());
        if (!s->towerDefenseTarget)
            e.log().error("{}: tower defence: spawner {} has no towerDefenseTarget", entity().path(),
                          s->entity().path());
    }
    if (usable == 0)
        e.log().error("{}: tower defence needs at least one spawner in enemySpawners", entity().path());
    UpdateTowerDefense();
}

// The HUD is written before the outcome is judged, so the last count is shown too. Setting
// EndedMatch makes the end screen appear once, because the next call returns at the top.
void KvGameSetup::UpdateTowerDefense() {
    if (stage != inGame) return;
    const DefenceCount c = CountWalkers();
    if (rs::Entity* hud = towerDefenseHUD.get())
        if (auto* t = hud->getComponent<rs::Text>()) {
            char left[48];
            std::snprintf(left, sizeof left, "Walkers left %02d", c.walkersLeft);
            t->text = std::string("HOLD THE TOWER: stop every walker before it gets there\n") + left;
        }
    const DefenceOutcome outcome = DefenceOutcomeOf(c);
    if (outcome == DefenceOutcome::Playing) return;
    stage = EndedMatch;
    CallEnemiesToStop();
    const std::string again = "   Enter or Start: play again   Esc: menu";
    switch (outcome) {
        case DefenceOutcome::Held:
            engine().log().info("tower defence: every walker is down, the tower holds");
            ShowEndScreen("TOWER HELD", "Every walker is down." + again);
            break;
        case DefenceOutcome::Lost:
            engine().log().info("tower defence: a walker reached the tower");
            ShowEndScreen("THE TOWER IS LOST", "A walker reached the tower." + again);
            break;
        case DefenceOutcome::TargetGone:
            engine().log().info("tower defence: the tower was destroyed");
            ShowEndScreen("THE TOWER IS LOST", "The tower was destroyed." + again);
            break;
        // Playing has already returned above; the case only completes the switch.
        case DefenceOutcome::Playing:
            break;
    }
}

}  // namespace game
