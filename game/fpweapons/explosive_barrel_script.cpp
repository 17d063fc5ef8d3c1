#include "game/fpweapons/explosive_barrel_script.h"

#include <array>

#include "game/common/random_ranges.h"
#include "game/common/tags.h"
#include "game/fpweapons/gas_tank_script.h"
#include "game/fpweapons/target_script.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace game {

RS_COMPONENT(ExplosiveBarrelScript, "ExplosiveBarrelScript") {
    t.field("randomTime", &ExplosiveBarrelScript::randomTime);
    t.field("routineStarted", &ExplosiveBarrelScript::routineStarted);
    t.field("explode", &ExplosiveBarrelScript::explode);
    t.field("explosionPrefab", &ExplosiveBarrelScript::explosionPrefab);
    t.field("destroyedBarrelPrefab", &ExplosiveBarrelScript::destroyedBarrelPrefab);
    t.field("minTime", &ExplosiveBarrelScript::minTime);
    t.field("maxTime", &ExplosiveBarrelScript::maxTime);
    t.field("explosionRadius", &ExplosiveBarrelScript::explosionRadius);
    t.field("explosionForce", &ExplosiveBarrelScript::explosionForce);
}

namespace {
std::array<rs::Collider*, 512> barrelBlastHits;
}

void ExplosiveBarrelScript::update() {
    randomTime = RandomRange(engine().random(), minTime, maxTime);
    if (explode && !routineStarted) {
        startRoutine(Explode());
        routineStarted = true;
    }
}

rs::Routine ExplosiveBarrelScript::Explode() {
    co_await rs::Seconds(randomTime);
    rs::Engine& e = engine();
    const rs::Vec3 position = transform().position();
    if (rs::Entity* wreck = destroyedBarrelPrefab.get())
        e.instantiate(*wreck, position, transform().rotation());

    rs::PhysicsWorld* world = rs::PhysicsWorld::of(e);
    if (world) {
        rs::QueryFilter every;
        every.layerMask = rs::kAllLayers;
        const int n = world->overlapSphere(position, explosionRadius, barrelBlastHits, every);
        for (int i = 0; i < n; ++i) {
            rs::Collider* c = barrelBlastHits[static_cast<size_t>(i)];
            if (!c || c->destroyed()) continue;
            rs::Entity& hit = c->entity();
            if (rs::Rigidbody* rb = hit.getComponent<rs::Rigidbody>())
                rb->addExplosionForce(explosionForce * 50.0f, position, explosionRadius);
            if (hit.compareTag(tags::ExplosiveBarrel)) {
                if (auto* barrel = hit.getComponent<ExplosiveBarrelScript>()) barrel->explode = true;
            } else if (hit.compareTag(tags::Target)) {
                if (auto* target = hit.getComponent<TargetScript>()) target->isHit = true;
            } else if (hit.compareTag(tags::GasTank)) {
                if (auto* tank = hit.getComponent<GasTankScript>()) {
                    tank->isHit = true;
                    tank->explosionTimer = 0.05f;
                }
            }
        }
        rs::RaycastHit ground;
        if (world->raycast(position, -rs::math::kUp, ground, 50.0f))
            if (rs::Entity* fx = explosionPrefab.get())
                e.instantiate(*fx, ground.point, rs::math::lookRotation(ground.normal));
    }
    e.destroy(entity());
}

}  // namespace game
