/*
 * Stays idle until isHit is raised by a bullet or a blast. From then on each update pushes and
 * spins the tank and raises the pitch of its hiss, while the first such update also starts the
 * fuse and the light. When the fuse ends, Explode leaves a wreck, applies the blast, spawns the
 * effect and destroys the tank.
 */
#include "game/fpweapons/gas_tank_script.h"

#include <algorithm>

#include "game/common/random_ranges.h"
#include "game/fpweapons/blast.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace game {

RS_COMPONENT(GasTankScript, "GasTankScript") {
    t.field("randomRotationValue", &GasTankScript::randomRotationValue);
    t.field("randomValue", &GasTankScript::randomValue);
    t.field("routineStarted", &GasTankScript::routineStarted);
    t.field("isHit", &GasTankScript::isHit);
    t.field("explosionPrefab", &GasTankScript::explosionPrefab);
    t.field("destroyedGasTankPrefab", &GasTankScript::destroyedGasTankPrefab);
    t.field("explosionTimer", &GasTankScript::explosionTimer);
    t.field("rotationSpeed", &GasTankScript::rotationSpeed);
    t.field("maxRotationSpeed", &GasTankScript::maxRotationSpeed);
    t.field("moveSpeed", &GasTankScript::moveSpeed);
    t.field("audioPitchIncrease", &GasTankScript::audioPitchIncrease);
    t.field("explosionRadius", &GasTankScript::explosionRadius);
    t.field("explosionForce", &GasTankScript::explosionForce);
    t.field("lightObject", &GasTankScript::lightObject);
    t.field("flameParticles", &GasTankScript::flameParticles);
    t.field("smokeParticles", &GasTankScript::smokeParticles);
    t.field("flameSound", &GasTankScript::flameSound);
    t.field("impactSound", &GasTankScript::impactSound);
    t.field("audioHasPlayed", &GasTankScript::audioHasPlayed);
}

void GasTankScript::start() {
    if (rs::Light* l = lightObject.get()) l->intensity = 0;
    // Drawn once per tank, so its sign fixes which way the tank rolls about z for its whole life;
    // 0 gives no roll.
    randomValue = static_cast<float>(RandomRange(engine().random(), -50, 50));
}

void GasTankScript::update() {
    if (!isHit) return;
    const float dt = engine().time().deltaTime();
    // Grows by 1 a second up to the cap: from 0 with a maximum of 5, full spin comes after 5
    // seconds.
    randomRotationValue = std::min(randomRotationValue + dt, maxRotationSpeed);
    // The push is along the tank's own down axis, so its direction in the world swings round as
    // the tank spins.
    if (rs::Rigidbody* rb = getComponent<rs::Rigidbody>())
        rb->addRelativeForce(rs::Vec3(0, -1, 0) * (moveSpeed * 50.0f * dt));
    // The x spin is per frame on purpose: it is what makes a venting tank whirl ever faster.
    transform().rotate({randomRotationValue, 0, randomValue * rotationSpeed * dt}, rs::Space::Self);
    if (rs::ParticleSystem* p = flameParticles.get()) p->play();
    if (rs::ParticleSystem* p = smokeParticles.get()) p->play();
    if (rs::AudioSource* s = flameSound.get()) {
        // The pitch climbs on every venting frame, by 1 in 2 seconds at the default 0.5, while
        // audioHasPlayed keeps the sound from being restarted each time.
        s->pitch += audioPitchIncrease * dt;
        if (!audioHasPlayed) {
            s->play();
            audioHasPlayed = true;
        }
    }
    // explosionTimer is read when the routine starts, so a blast that shortens the fuse has to set
    // it together with isHit, before this update runs.
    if (!routineStarted) {
        startRoutine(Explode());
        routineStarted = true;
        if (rs::Light* l = lightObject.get()) l->intensity = 3;
    }
}

void GasTankScript::onCollisionEnter(const rs::Collision&) {
    // Sounds on every collision, whether or not the tank has been hit.
    if (rs::AudioSource* s = impactSound.get()) s->play();
}

rs::Routine GasTankScript::Explode() {
    co_await rs::Seconds(explosionTimer);
    rs::Engine& e = engine();
    const rs::Vec3 position = transform().position();
    const rs::Quat rotation = transform().rotation();
    if (rs::Entity* wreck = destroyedGasTankPrefab.get()) e.instantiate(*wreck, position, rotation);
    Blast blast;
    blast.centre = position;
    blast.radius = explosionRadius;
    blast.impulse = explosionForce * 50.0f;
    blast.hitsTargets = false;  // a tank's burst spares targets; tanks it catches keep their fuse
    ApplyBlast(e, blast);
    // The effect takes the tank's own pose, so it appears in mid-air if the jet has lifted the
    // tank.
    if (rs::Entity* fx = explosionPrefab.get()) e.instantiate(*fx, position, rotation);
    e.destroy(entity());
}

}  // namespace game
