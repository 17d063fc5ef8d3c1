/*
 * Ends a bullet either by the lifetime routine begun in start or by a collision, which destroys it
 * at once or starts a second, random timer. The collision handler then goes on to the tag of the
 * entity struck, which selects an impact effect, a flag on the struck component, or both. A
 * recognised tag destroys the bullet whatever destroyOnImpact says; with other tags the earlier
 * choice stands.
 */
#include "game/fpweapons/bullet_script.h"

#include "game/common/random_ranges.h"
#include "game/common/tags.h"
#include "game/fpweapons/explosive_barrel_script.h"
#include "game/fpweapons/gas_tank_script.h"
#include "game/level/target_enemy.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(BulletScript, "BulletScript") {
    t.field("destroyAfter", &BulletScript::destroyAfter);
    t.field("destroyOnImpact", &BulletScript::destroyOnImpact);
    t.field("minDestroyTime", &BulletScript::minDestroyTime);
    t.field("maxDestroyTime", &BulletScript::maxDestroyTime);
    t.field("bloodImpactPrefabs", &BulletScript::bloodImpactPrefabs);
    t.field("metalImpactPrefabs", &BulletScript::metalImpactPrefabs);
    t.field("dirtImpactPrefabs", &BulletScript::dirtImpactPrefabs);
    t.field("concreteImpactPrefabs", &BulletScript::concreteImpactPrefabs);
}

void BulletScript::start() {
    startRoutine(DestroyAfter());
}

rs::Routine BulletScript::DestroyAfter() {
    co_await rs::Seconds(destroyAfter);
    engine().destroy(entity());
}

// Every further collision starts another of these timers, so a bouncing bullet goes when the first
// of them, or DestroyAfter, runs out.
rs::Routine BulletScript::DestroyTimer() {
    co_await rs::Seconds(RandomRange(engine().random(), minDestroyTime, maxDestroyTime));
    engine().destroy(entity());
}

void BulletScript::SpawnImpact(const std::vector<rs::Ref<rs::Entity>>& prefabs, const rs::Vec3& position,
                               const rs::Quat& rotation) {
    if (prefabs.empty()) return;
    // Relies on the integer RandomRange leaving out its upper bound: with 3 prefabs the index must
    // be 0, 1 or 2. The empty check above is needed because no index is valid for an empty list.
    const int i = RandomRange(engine().random(), 0, static_cast<int>(prefabs.size()));
    if (rs::Entity* prefab = prefabs[static_cast<size_t>(i)].get())
        engine().instantiate(*prefab, position, rotation);
}

void BulletScript::onCollisionEnter(const rs::Collision& collision) {
    rs::Engine& e = engine();
    // There is no return after destroy: the code below still reads the transform and spawns the
    // effect, so the entity must stay usable until this handler ends.
    if (destroyOnImpact)
        e.destroy(entity());
    else
        startRoutine(DestroyTimer());

    rs::Collider* other = collision.collider();
    if (other && other->entity().compareTag(tags::Player)) {
        e.log().warning("Collides with player");
        // Stops later contacts between this pair only. The choice above has already been made, so
        // touching the player still ends the bullet or starts its timer.
        if (rs::Collider* own = collision.thisCollider())
            if (rs::PhysicsWorld* w = rs::PhysicsWorld::of(e)) w->ignoreCollision(*own, *other);
    }

    rs::Entity* hit = collision.entity();
    if (!hit) return;
    const rs::Vec3 position = transform().position();
    // Turns the effect to face out of the surface; without a contact point the bullet's own
    // rotation stands in.
    const rs::Quat alongNormal = collision.contactCount() > 0
                                     ? rs::math::lookRotation(collision.contact(0).normal)
                                     : transform().rotation();
    const std::string& tag = hit->tag();
    if (tag == tags::Blood) {
        SpawnImpact(bloodImpactPrefabs, position, alongNormal);
        e.destroy(entity());
    } else if (tag == tags::Metal) {
        SpawnImpact(metalImpactPrefabs, position, alongNormal);
        e.destroy(entity());
    } else if (tag == tags::Dirt) {
        SpawnImpact(dirtImpactPrefabs, position, alongNormal);
        e.destroy(entity());
    } else if (tag == tags::Concrete) {
        SpawnImpact(concreteImpactPrefabs, position, alongNormal);
        e.destroy(entity());
    } else if (tag == tags::Target) {
        // The figure is only flagged here. An entity with this tag but no TargetEnemy still gets
        // the blood effect, turned as the bullet flew and not along the surface normal.
        if (TargetEnemy* target = hit->getComponent<TargetEnemy>()) target->isHit = true;
        SpawnImpact(bloodImpactPrefabs, position, transform().rotation());
        e.destroy(entity());
    } else if (tag == tags::ExplosiveBarrel) {
        // Only raises the flag; the barrel's own update sees it and starts the fuse.
        if (ExplosiveBarrelScript* barrel = hit->getComponent<ExplosiveBarrelScript>())
            barrel->explode = true;
        e.destroy(entity());
    } else if (tag == tags::GasTank) {
        if (GasTankScript* tank = hit->getComponent<GasTankScript>()) tank->isHit = true;
        e.destroy(entity());
    }
}

}  // namespace game
