/*
 * Waits for explode to be raised by a bullet or a blast, then runs one fuse routine that leaves
 * the wreck, applies the blast and destroys the barrel. The blast raises the same flag on barrels
 * nearby, so a chain reaction spreads through their own updates and fuses.
 */
#include "game/fpweapons/explosive_barrel_script.h"

#include "game/common/random_ranges.h"
#include "game/fpweapons/blast.h"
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

void ExplosiveBarrelScript::update() {
    // Redrawn every frame; the value from the frame that starts the routine becomes the fuse.
    randomTime = RandomRange(engine().random(), minTime, maxTime);
    // explode stays true, and the barrel's own blast may raise it again, so routineStarted is what
    // keeps the fuse to one.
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

    Blast blast;
    blast.centre = position;
    blast.radius = explosionRadius;
    blast.impulse = explosionForce * 50.0f;
    // Shortens the fuse only of tanks not yet venting, as a running one has already read its
    // timer.
    blast.gasTankFuse = 0.05f;
    blast.damage = kBarrelBlastDamage;
    ApplyBlast(e, blast);
    if (rs::PhysicsWorld* world = rs::PhysicsWorld::of(e)) {
        rs::RaycastHit ground;
        // With no ground within 50 below, the barrel bursts without its effect.
        if (world->raycast(position, -rs::math::kUp, ground, 50.0f))
            if (rs::Entity* fx = explosionPrefab.get())
                e.instantiate(*fx, ground.point, rs::math::lookRotation(ground.normal));
    }
    e.destroy(entity());
}

}  // namespace game
