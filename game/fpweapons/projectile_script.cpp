/*
 * Flies a projectile and ends it by contact or by timer. start gives the launch push, unless
 * useConstantForce is set, and arms the despawn timer; fixedUpdate keeps the nose along the
 * velocity and, in constant-force mode, arms ExplodeSelf. A collision sets hasCollided, spawns the
 * effect and applies the blast, and ExplodeSelf reads that flag so that a projectile that has
 * already burst does not show its explosion again.
 */
#include "game/fpweapons/projectile_script.h"

#include "game/common/tags.h"
#include "game/fpweapons/target_script.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace game {

RS_COMPONENT(ProjectileScript, "ProjectileScript") {
    t.field("useConstantForce", &ProjectileScript::useConstantForce);
    t.field("constantForceSpeed", &ProjectileScript::constantForceSpeed);
    t.field("explodeAfter", &ProjectileScript::explodeAfter);
    t.field("hasStartedExplode", &ProjectileScript::hasStartedExplode);
    t.field("hasCollided", &ProjectileScript::hasCollided);
    t.field("explosionPrefab", &ProjectileScript::explosionPrefab);
    t.field("force", &ProjectileScript::force);
    t.field("despawnTime", &ProjectileScript::despawnTime);
    t.field("radius", &ProjectileScript::radius);
    t.field("power", &ProjectileScript::power);
    t.field("usesParticles", &ProjectileScript::usesParticles);
    t.field("smokeParticles", &ProjectileScript::smokeParticles);
    t.field("flameParticles", &ProjectileScript::flameParticles);
    t.field("destroyDelay", &ProjectileScript::destroyDelay);
}

Blast ProjectileScript::BlastAt(const rs::Vec3& centre, float radius, float impulse) {
    Blast b;
    b.centre = centre;
    b.radius = radius;
    b.impulse = impulse;
    b.upwardsModifier = 3.0f;
    b.playsTargetDown = true;
    b.gasTankFuse = 0.05f;
    b.damage = kProjectileBlastDamage;
    return b;
}

void ProjectileScript::start() {
    if (!useConstantForce)
        if (rs::Rigidbody* rb = getComponent<rs::Rigidbody>()) rb->addForce(transform().forward() * force);
    startRoutine(DestroyTimer());
}

// Counts from start and is not cancelled by a burst, so despawnTime caps the lifetime even when
// destroyDelay is longer.
rs::Routine ProjectileScript::DestroyTimer() {
    co_await rs::Seconds(despawnTime);
    engine().destroy(entity());
}

void ProjectileScript::fixedUpdate() {
    rs::Rigidbody* rb = getComponent<rs::Rigidbody>();
    if (rb) {
        const rs::Vec3 v = rb->velocity();
        // A zero velocity has no direction to look along, so the rotation is then left as it was.
        if (v != rs::Vec3(0)) rb->setRotation(rs::math::lookRotation(v));
    }
    // hasStartedExplode lets this block run once; without it every physics step would start
    // another ExplodeSelf.
    if (useConstantForce && !hasStartedExplode) {
        if (rb) rb->addForce(transform().forward() * constantForceSpeed);
        startRoutine(ExplodeSelf());
        hasStartedExplode = true;
    }
}

void ProjectileScript::GoInert() {
    if (rs::MeshRenderer* mesh = getComponent<rs::MeshRenderer>()) mesh->setEnabled(false);
    // A kinematic body no longer answers to forces, including those of the blast that follows a
    // collision, and a trigger box no longer blocks other bodies.
    if (rs::Rigidbody* rb = getComponent<rs::Rigidbody>()) rb->setKinematic(true);
    if (rs::BoxCollider* box = getComponent<rs::BoxCollider>()) box->setTrigger(true);
    if (usesParticles) {
        if (rs::ParticleSystem* p = flameParticles.get()) p->stop();
        if (rs::ParticleSystem* p = smokeParticles.get()) p->stop();
    }
}

rs::Routine ProjectileScript::ExplodeSelf() {
    co_await rs::Seconds(explodeAfter);
    if (!hasCollided)
        if (rs::Entity* prefab = explosionPrefab.get())
            engine().instantiate(*prefab, transform().position(), transform().rotation());
    GoInert();
    co_await rs::Seconds(destroyDelay);
    engine().destroy(entity());
}

rs::Routine ProjectileScript::DestroyAfterDelay() {
    co_await rs::Seconds(destroyDelay);
    engine().destroy(entity());
}

void ProjectileScript::onCollisionEnter(const rs::Collision& collision) {
    // One burst per projectile, even when a single step reports two contacts.
    if (hasCollided) return;
    hasCollided = true;
    GoInert();
    startRoutine(DestroyAfterDelay());

    rs::Engine& e = engine();
    const rs::Vec3 point = collision.contactCount() > 0 ? collision.contact(0).point : transform().position();
    const rs::Quat rot = collision.contactCount() > 0 ? rs::math::lookRotation(collision.contact(0).normal)
                                                      : transform().rotation();
    rs::Entity* prefab = explosionPrefab.get();
    if (prefab) e.instantiate(*prefab, point, rot);

    // The blast is centred on the projectile itself, not on the contact point used for the effect.
    // The default power of 250 gives an impulse of 250 * 50 = 12500.
    const Blast blast = BlastAt(transform().position(), radius, power * 50.0f);
    if (rs::Entity* hit = collision.entity(); hit && hit->compareTag(tags::Target)) {
        // isHit is read before ApplyBlastHit acts on the target. A target not hit before gets a
        // second explosion effect at the same point.
        if (TargetScript* target = hit->getComponent<TargetScript>(); target && !target->isHit)
            if (prefab) e.instantiate(*prefab, point, rot);
        ApplyBlastHit(*hit, blast);
    }
    ApplyBlast(e, blast);
}

}  // namespace game
