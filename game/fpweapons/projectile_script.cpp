#include "game/fpweapons/projectile_script.h"

#include <array>

#include "game/common/tags.h"
#include "game/fpweapons/explosive_barrel_script.h"
#include "game/fpweapons/gas_tank_script.h"
#include "game/fpweapons/target_script.h"
#include "platform/animation/animation.h"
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

namespace {
// Blasts run one at a time on the main thread, so one buffer serves them all.
std::array<rs::Collider*, 512> blastHits;

void knockDown(rs::Entity& e, TargetScript& target) {
    if (rs::Animation* anim = e.getComponent<rs::Animation>()) anim->play("target_down");
    target.isHit = true;
}
}  // namespace

void ProjectileScript::Blast(rs::Engine& engine, const rs::Vec3& centre, float radius, float impulse) {
    rs::PhysicsWorld* world = rs::PhysicsWorld::of(engine);
    if (!world) return;
    rs::QueryFilter every;
    every.layerMask = rs::kAllLayers;
    const int n = world->overlapSphere(centre, radius, blastHits, every);
    for (int i = 0; i < n; ++i) {
        rs::Collider* c = blastHits[static_cast<size_t>(i)];
        if (!c || c->destroyed()) continue;
        rs::Entity& e = c->entity();
        if (rs::Rigidbody* rb = e.getComponent<rs::Rigidbody>())
            rb->addExplosionForce(impulse, centre, radius, 3.0f);
        if (e.compareTag(tags::Target)) {
            if (TargetScript* target = e.getComponent<TargetScript>(); target && !target->isHit)
                knockDown(e, *target);
        } else if (e.compareTag(tags::ExplosiveBarrel)) {
            if (ExplosiveBarrelScript* barrel = e.getComponent<ExplosiveBarrelScript>())
                barrel->explode = true;
        } else if (e.compareTag(tags::GasTank)) {
            if (GasTankScript* tank = e.getComponent<GasTankScript>()) {
                tank->isHit = true;
                tank->explosionTimer = 0.05f;
            }
        }
    }
}

void ProjectileScript::start() {
    if (!useConstantForce)
        if (rs::Rigidbody* rb = getComponent<rs::Rigidbody>()) rb->addForce(transform().forward() * force);
    startRoutine(DestroyTimer());
}

rs::Routine ProjectileScript::DestroyTimer() {
    co_await rs::Seconds(despawnTime);
    engine().destroy(entity());
}

void ProjectileScript::fixedUpdate() {
    rs::Rigidbody* rb = getComponent<rs::Rigidbody>();
    if (rb) {
        const rs::Vec3 v = rb->velocity();
        if (v != rs::Vec3(0)) rb->setRotation(rs::math::lookRotation(v));
    }
    if (useConstantForce && !hasStartedExplode) {
        if (rb) rb->addForce(transform().forward() * constantForceSpeed);
        startRoutine(ExplodeSelf());
        hasStartedExplode = true;
    }
}

void ProjectileScript::GoInert() {
    if (rs::MeshRenderer* mesh = getComponent<rs::MeshRenderer>()) mesh->setEnabled(false);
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

    if (rs::Entity* hit = collision.entity(); hit && hit->compareTag(tags::Target)) {
        if (TargetScript* target = hit->getComponent<TargetScript>(); target && !target->isHit) {
            if (prefab) e.instantiate(*prefab, point, rot);
            knockDown(*hit, *target);
        }
    }
    Blast(e, transform().position(), radius, power * 50.0f);
}

}  // namespace game
