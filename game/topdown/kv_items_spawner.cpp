/*
 * Runs a spawner that tracks one item at a time. start() builds the pedestals and their dormant
 * effects, update() counts the delay down only while spawnedItem is empty, and SpawnItem() picks
 * the spot and template, creates the item and rewinds the timer. spawnedItem ties them together:
 * SpawnItem() sets it and update() waits on it. The delay also precedes the first item unless
 * spawnOnce is set, in which case one is made at once and update() does nothing.
 */
#include "game/topdown/kv_items_spawner.h"
#include "game/topdown/kv_player_settings.h"

#include "game/topdown/kv_pickup_object.h"
#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"

namespace game {

RS_COMPONENT(KvItemsSpawner, "KvItemsSpawner") {
    using S = KvItemsSpawner;
    t.field("items", &S::items);
    t.field("spawnPositions", &S::spawnPositions);
    t.field("spawnedItem", &S::spawnedItem);
    t.field("settings", &S::settings);
    t.field("weaponNames", &S::weaponNames);
    t.field("spawnOnce", &S::spawnOnce);
    t.field("timeAfterRespawn", &S::timeAfterRespawn);
    t.field("timer", &S::timer);
    t.field("baseMesh", &S::baseMesh);
    t.field("spawnVFX", &S::spawnVFX);
    t.field("actualSpawnVFX", &S::actualSpawnVFX);
}

void KvItemsSpawner::start() {
    rs::Engine& e = engine();
    timer = timeAfterRespawn;
    if (items.empty()) e.log().warning("{}: no items to spawn; the spawner stays idle", entity().path());
    if (spawnOnce) SpawnItem();
    if (rs::Entity* base = baseMesh.get()) {
        // Keeps the effect list parallel to spawnPositions, since SpawnItem() uses the same index
        // in both. A missing spot leaves a null entry instead of shifting the later ones.
        actualSpawnVFX.assign(spawnPositions.size(), nullptr);
        for (size_t i = 0; i < spawnPositions.size(); ++i) {
            rs::Entity* spot = spawnPositions[i].get();
            if (!spot) continue;
            e.instantiate(*base, spot->transform().position(), spot->transform().rotation(), spot);
            if (rs::Entity* fx = spawnVFX.get()) {
                rs::Entity& made = e.instantiate(*fx, spot->transform().position() + rs::Vec3(0, 1, 0),
                                                 spot->transform().rotation(), spot);
                made.setActive(false);
                actualSpawnVFX[i] = &made;
            }
        }
    }
}

void KvItemsSpawner::update() {
    if (spawnOnce || spawnedItem || items.empty()) return;
    if (timer >= 0) timer -= engine().time().deltaTime();
    if (timer < 0) SpawnItem();
}

void KvItemsSpawner::SpawnItem() {
    rs::Engine& e = engine();
    if (items.empty()) return;
    const int spots = static_cast<int>(spawnPositions.size());
    const int spot = spots > 0 ? e.random().range(0, spots) : -1;
    rs::Entity* proto = items[static_cast<size_t>(e.random().range(0, static_cast<int>(items.size())))].get();
    // Rewound before the template check, so in the repeating mode an empty slot costs a full
    // delay, 10 seconds by default, instead of a new try on the next frame.
    timer = timeAfterRespawn;
    if (!proto) return;
    rs::Entity* at = spot >= 0 ? spawnPositions[static_cast<size_t>(spot)].get() : nullptr;
    const rs::Transform& place = at ? at->transform() : transform();
    rs::Entity& item = e.instantiate(*proto, place.position(), place.rotation(), &entity());
    spawnedItem = &item;
    if (spot >= 0 && static_cast<size_t>(spot) < actualSpawnVFX.size())
        if (rs::Entity* fx = actualSpawnVFX[static_cast<size_t>(spot)].get()) {
            fx->setActive(true);
            if (auto* ps = fx->getComponent<rs::ParticleSystem>()) ps->play();
        }
    if (settings)
        for (KvPickupObject* p : item.getComponentsInChildren<KvPickupObject>(true)) {
            // Both values go in before Initialize(), so they are in place when it runs.
            p->ColorSetup = settings;
            p->weaponNames = weaponNames;
            p->Initialize();
        }
}

}  // namespace game
