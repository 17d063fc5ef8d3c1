// KvGameSetup: the pieces of a campaign level: the pickups and item spawners, the objective chain
// and its resumption after a loss, and the spawn points.
#include <algorithm>

#include "game/common/tags.h"
#include "game/topdown/kv_game_setup.h"
#include "game/topdown/kv_items_spawner.h"
#include "game/topdown/kv_objectives_manager.h"
#include "game/topdown/kv_pickup_object.h"
#include "game/topdown/kv_player_info.h"
#include "game/topdown/kv_player_settings.h"
#include "game/topdown/kv_spawn_point.h"
#include "platform/core/engine.h"

namespace game {

void KvGameSetup::SetupPickups() {
    rs::Engine& e = engine();
    pickups.clear();
    for (rs::Entity* p : e.findAllWithTag(tags::Pickup)) pickups.emplace_back(p);
    // Pickups tag themselves on their first frame; those not yet started are found by kind.
    for (KvPickupObject* p : e.findObjectsOfType<KvPickupObject>(true)) {
        if (std::none_of(pickups.begin(), pickups.end(),
                         [&](const rs::Ref<rs::Entity>& r) { return r.get() == &p->entity(); }))
            pickups.emplace_back(&p->entity());
    }
    for (const rs::Ref<rs::Entity>& ref : pickups)
        if (rs::Entity* p = ref.get())
            for (KvPickupObject* po : p->getComponents<KvPickupObject>()) {
                po->ColorSetup = playerSettings;
                po->weaponNames = weaponNames;
                po->Initialize();
            }
    for (KvItemsSpawner* s : e.findObjectsOfType<KvItemsSpawner>(true)) {
        s->settings = playerSettings;
        s->weaponNames = weaponNames;
    }
}

void KvGameSetup::StartObjectives(int resumeAt) {
    KvObjectivesManager* m = objectivesManager.get();
    if (!m) m = getComponent<KvObjectivesManager>();
    if (!m) return;
    objectivesManager = m;
    // After a loss the chain goes on at the objective that was lost, whichever first frame ran first.
    if (resumeAt >= 0) m->ResumeAt(std::clamp(resumeAt, 0, static_cast<int>(m->Objectives.size())));
    m->InitializeManager();
}

void KvGameSetup::RefreshSpawnPoints() {
    spawnPointFull.resize(playersSpawnPos.size(), false);
    for (size_t i = 0; i < playersSpawnPos.size(); ++i) {
        const rs::Entity* spot = playersSpawnPos[i].get();
        const KvSpawnPoint* sp = spot ? spot->getComponent<KvSpawnPoint>() : nullptr;
        spawnPointFull[i] = sp && sp->isFull;
    }
}

bool KvGameSetup::ObjectivesPending() const {
    const KvObjectivesManager* m = objectivesManager.get();
    return m && m->isActiveAndEnabled() && !m->allObjectivesClear;
}

}  // namespace game
