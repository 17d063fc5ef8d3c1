/*
 * Runs one objective from activation to its report to the manager. ActivateObjective() resets the
 * counters, adopts the targets and counts them; after that the message handlers count progress and
 * update() runs the time limit. These routes, along with activations that find nothing to do, end
 * in ObjComplete(), which hands back targets, clears the compass and tells the manager.
 * objectiveActive gates them: it is set early on activation and cleared first on completion, so
 * late or repeated events have no effect.
 */
#include "game/topdown/kv_objective.h"
#include "game/topdown/kv_player_settings.h"

#include <cmath>
#include <cstdio>

#include "game/common/messages.h"
#include "game/common/tags.h"
#include "game/enemy/kv_destroyable_actor.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/enemy/kv_enemy_spawner.h"
#include "game/topdown/kv_game_setup.h"
#include "game/topdown/kv_objectives_manager.h"
#include "game/topdown/kv_pickup_object.h"
#include "game/topdown/kv_reach_target.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace game {

RS_COMPONENT(KvObjective, "KvObjective") {
    using O = KvObjective;
    t.field("missionTitle", &O::missionTitle);
    t.field("missionDescription", &O::missionDescription);
    t.field("missionCompleteText", &O::missionCompleteText);
    t.field("isImportant", &O::isImportant);
    t.field("objectiveActive", &O::objectiveActive);
    t.field("timeBeforeStarts", &O::timeBeforeStarts);
    t.field("ObjectiveType", &O::ObjectiveType);
    t.field("useTimeLimit", &O::useTimeLimit);
    t.field("reachedTimeLimit", &O::reachedTimeLimit);
    t.field("timeLimit", &O::timeLimit);
    t.field("actualTimeLimit", &O::actualTimeLimit);
    t.field("usePlayerCompass", &O::usePlayerCompass);
    t.field("objectivesManager", &O::objectivesManager);
    t.field("reachTarget", &O::reachTarget);
    t.field("enemySpawners", &O::enemySpawners);
    t.field("enemies", &O::enemies);
    t.field("enemiesToKill", &O::enemiesToKill);
    t.field("actualEnemiesKilled", &O::actualEnemiesKilled);
    t.field("detroyableTargets", &O::detroyableTargets);
    t.field("actorsToDestroy", &O::actorsToDestroy);
    t.field("actualActorsDestroyed", &O::actualActorsDestroyed);
    t.field("pickupableObjects", &O::pickupableObjects);
    t.field("actorsToPickup", &O::actorsToPickup);
    t.field("actualPickups", &O::actualPickups);
    t.field("resistZone", &O::resistZone);
    t.field("color", &O::color);
    // These names are what targets under the objective send upwards, so a handler left out here
    // would not be reached by its message.
    t.message(msg::ObjComplete, &O::ObjComplete);
    t.message(msg::EnemyDead, &O::EnemyDead);
    t.message(msg::ActorDestroyed, &O::ActorDestroyed);
    t.message(msg::CollectablePickup, &O::CollectablePickup);
}

namespace {

std::string timeText(float seconds) {
    // The sign is dropped and fractions are cut, not rounded: 75.9 gives "01:15" and 0.9 gives
    // "00:00".
    const float t = std::fabs(seconds);
    const int minutes = static_cast<int>(std::floor(t / 60.0f));
    const int secs = static_cast<int>(std::floor(std::fmod(t, 60.0f)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, secs);
    return buf;
}

}  // namespace

void KvObjective::start() {
    // An objective listed in the manager already has it from prepare(); this covers one that is
    // merely placed below a manager in the scene.
    if (!objectivesManager) {
        objectivesManager = entity().getComponentInParent<KvObjectivesManager>();
        if (KvObjectivesManager* m = objectivesManager.get(); m && transform().parent() != &m->transform())
            transform().setParent(&m->transform());
    }
}

rs::Entity* KvObjective::parentForTargets() {
    rs::Transform* p = transform().parent();
    // Null for an objective at the root, and releaseTargets() then passes null as the new parent.
    return p ? &p->entity() : nullptr;
}

void KvObjective::adopt(rs::Entity& target) {
    target.transform().setParent(&transform());
}

void KvObjective::ActivateObjective() {
    rs::Engine& e = engine();
    e.log().info("Objective activated {}", entity().name());
    // Set before the counting below, because ObjComplete() ignores an inactive objective and one
    // with no targets would then hold up the chain.
    objectiveActive = true;
    if (usePlayerCompass) ActivateCompass();
    switch (ObjectiveType) {
        case Kill: {
            enemiesToKill = 0;
            actualEnemiesKilled = 0;
            for (const rs::Ref<KvEnemySpawner>& s : enemySpawners)
                if (KvEnemySpawner* sp = s.get()) {
                    adopt(sp->entity());
                    // Counts the enemies still to die, not those present: MaxCount 5 with 2
                    // already dead adds 3, and one living enemy from the list makes 4.
                    enemiesToKill += sp->MaxCount - sp->TotalSpawnedDead;
                }
            // Enemies already dead are left out; counting them would set a total that later deaths
            // could not reach.
            for (const rs::Ref<KvEnemyAI>& a : enemies)
                if (KvEnemyAI* ai = a.get(); ai && !ai->dead) {
                    e.log().info("enemy to kill {}", ai->entity().name());
                    adopt(ai->entity());
                    enemiesToKill += 1;
                }
            e.log().info("enemies to kill {}", enemiesToKill);
            if (enemiesToKill <= 0) {
                e.log().warning("No Enemies assigned to Kill");
                ObjComplete(true);
                // Leaves before the time limit is set up, as the objective has already ended and
                // reported.
                return;
            }
            break;
        }
        case Destroy: {
            actorsToDestroy = 0;
            actualActorsDestroyed = 0;
            if (detroyableTargets.empty()) {
                e.log().warning("No Targets Assigned");
                ObjComplete(true);
                return;
            }
            for (const rs::Ref<KvDestroyableActor>& d : detroyableTargets)
                if (KvDestroyableActor* a = d.get()) {
                    a->Destroyable = true;
                    adopt(a->entity());
                    ++actorsToDestroy;
                }
            // The list can hold nothing but empty references, which the size test above does not
            // catch.
            if (actorsToDestroy == 0) {
                e.log().warning("All targets are null");
                ObjComplete(true);
                return;
            }
            e.log().info("actors to destroy {}", actorsToDestroy);
            break;
        }
        case Collect: {
            actorsToPickup = 0;
            actualPickups = 0;
            if (pickupableObjects.empty()) {
                e.log().warning("No Targets Assigned");
                ObjComplete(true);
                return;
            }
            for (const rs::Ref<KvPickupObject>& p : pickupableObjects)
                if (KvPickupObject* po = p.get()) {
                    e.log().info("pickup to collect {}", po->entity().name());
                    adopt(po->entity());
                    ++actorsToPickup;
                }
            if (actorsToPickup == 0) {
                e.log().warning("All targets are null");
                ObjComplete(true);
                return;
            }
            break;
        }
        case Wait: {
            rs::Entity* zone = resistZone.get();
            KvReachTarget* target = zone ? zone->getComponentInChildren<KvReachTarget>(true) : nullptr;
            if (!target) {
                // Without a zone to hold there is nothing to wait for; the chain must go on.
                e.log().warning("{}: no zone to hold assigned", entity().name());
                ObjComplete(true);
                return;
            }
            adopt(*zone);
            // Makes ActivateHUD() show the timer box and lets update() past its first test,
            // whatever the scene data says.
            useTimeLimit = true;
            target->isResistZone = true;
            target->timeReached = false;
            // The zone's own timer measures the hold; update() just displays it.
            target->actualTimer = timeLimit;
            const KvObjectivesManager* m = objectivesManager.get();
            const KvGameSetup* setup = m ? m->entity().getComponent<KvGameSetup>() : nullptr;
            // At least one player is expected, even with no KvGameSetup beside the manager or a
            // count of 0.
            target->totalPlayers = setup ? std::max(1, setup->actualPlayerCount) : 1;
            e.log().info("zone to hold {}", zone->name());
            break;
        }
        // Nothing to count here: this kind ends when ObjComplete() is called from outside or the
        // time limit runs out.
        case Reach:
            break;
    }
    if (useTimeLimit) {
        // Rewound on each activation, so a second run gets the full time.
        reachedTimeLimit = false;
        actualTimeLimit = timeLimit;
    }
}

void KvObjective::showTime(float seconds) {
    // Without a manager or a timer label the time still runs, unseen.
    const KvObjectivesManager* m = objectivesManager.get();
    if (rs::Entity* t = m ? m->actualTimerHUD.get() : nullptr)
        if (auto* text = t->getComponent<rs::Text>()) text->text = timeText(seconds);
}

void KvObjective::update() {
    if (!objectiveActive || !useTimeLimit || reachedTimeLimit) return;
    // Returns before the countdown, since for a hold the end of the time must not call
    // ObjComplete(false) as it does for the other kinds.
    if (ObjectiveType == Wait) {
        const rs::Entity* zone = resistZone.get();
        if (const KvReachTarget* target = zone ? zone->getComponentInChildren<KvReachTarget>(true) : nullptr)
            showTime(std::max(0.0f, target->actualTimer));
        return;
    }
    actualTimeLimit -= engine().time().deltaTime();
    if (actualTimeLimit <= 0) {
        actualTimeLimit = 0;
        reachedTimeLimit = true;
        showTime(0);
        ObjComplete(false);
        return;
    }
    showTime(actualTimeLimit);
}

void KvObjective::EnemyDead() {
    // A death before activation or after completion must not count towards the total.
    if (!objectiveActive) return;
    ++actualEnemiesKilled;
    if (actualEnemiesKilled >= enemiesToKill) ObjComplete(true);
}

void KvObjective::ActorDestroyed() {
    if (!objectiveActive) return;
    engine().log().info("Actor Detroyed");
    ++actualActorsDestroyed;
    if (actualActorsDestroyed >= actorsToDestroy)
        ObjComplete(true);
    else if (usePlayerCompass)
        ActivateCompass();
}

void KvObjective::CollectablePickup() {
    if (!objectiveActive) return;
    ++actualPickups;
    if (actualPickups >= actorsToPickup) {
        ObjComplete(true);
    } else if (usePlayerCompass) {
        engine().log().info("actual pickups {}", actualPickups);
        // Set again, since the pickup just taken may have been the one pointed at.
        ActivateCompass();
    }
}

void KvObjective::releaseTargets() {
    // Whatever the outcome, the targets that remain belong to the level again: an objective
    // switched off must not take enemies, spawners or pickups with it.
    rs::Entity* home = parentForTargets();
    rs::Transform* to = home ? &home->transform() : nullptr;
    auto release = [&](rs::Entity& t) {
        // A target that has moved to another parent in the meantime stays there; only direct
        // children go back.
        if (t.transform().parent() == &transform()) t.transform().setParent(to);
    };
    for (const rs::Ref<KvEnemySpawner>& s : enemySpawners)
        if (KvEnemySpawner* sp = s.get()) release(sp->entity());
    for (const rs::Ref<KvEnemyAI>& a : enemies)
        if (KvEnemyAI* ai = a.get()) release(ai->entity());
    for (const rs::Ref<KvDestroyableActor>& d : detroyableTargets)
        if (KvDestroyableActor* da = d.get()) release(da->entity());
    for (const rs::Ref<KvPickupObject>& p : pickupableObjects)
        if (KvPickupObject* po = p.get()) release(po->entity());
}

void KvObjective::ObjComplete(bool isComplete) {
    if (!objectiveActive) return;
    // Cleared first so that a call arriving during the steps below is turned away.
    objectiveActive = false;
    // Must come before the report: ObjectiveComplete() switches off this entity, and targets still
    // under it would go with it.
    releaseTargets();
    DeactivateCompass();
    if (KvObjectivesManager* m = objectivesManager.get())
        m->ObjectiveComplete(entity().name(), isComplete);
    else
        engine().log().warning("{}: ended with no objectives manager to tell", entity().name());
}

void KvObjective::ActivateCompass() {
    for (rs::Entity* p : engine().findAllWithTag(tags::Player)) {
        KvTopDownCharInventory* inv = p->getComponent<KvTopDownCharInventory>();
        if (!inv) continue;
        switch (ObjectiveType) {
            case Reach:
                if (rs::Entity* t = reachTarget.get()) inv->ActivateCompass(t);
                break;
            case Destroy:
                // With several targets no compass is set, as this kind points at one actor and not
                // at the next in a list.
                if (detroyableTargets.size() == 1)
                    if (KvDestroyableActor* a = detroyableTargets.front().get(); a && !a->Destroyed)
                        inv->ActivateCompass(&a->entity());
                break;
            case Collect:
                // Passes each pickup whose reference still resolves, in list order, to the same
                // inventory.
                for (const rs::Ref<KvPickupObject>& po : pickupableObjects)
                    if (KvPickupObject* pk = po.get()) {
                        engine().log().info("A name {}", pk->entity().name());
                        inv->ActivateCompass(&pk->entity());
                    }
                break;
            // These kinds leave the compass as it is.
            case Kill:
            case Wait:
                break;
        }
    }
}

void KvObjective::DeactivateCompass() {
    for (rs::Entity* p : engine().findAllWithTag(tags::Player))
        if (KvTopDownCharInventory* inv = p->getComponent<KvTopDownCharInventory>()) inv->DeactivateCompass();
}

}  // namespace game
