/*
 * Throws a grenade and bursts it after a fuse. Force and spin are drawn in awake, while the push
 * and the timer begin in start, which relies on the force already drawn. A collision only plays a
 * sound, so bouncing neither triggers nor delays the burst.
 */
#include "game/fpweapons/grenade_script.h"

#include "game/common/random_ranges.h"
#include "game/fpweapons/projectile_script.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace game {

RS_COMPONENT(GrenadeScript, "GrenadeScript") {
    t.field("grenadeTimer", &GrenadeScript::grenadeTimer);
    t.field("explosionPrefab", &GrenadeScript::explosionPrefab);
    t.field("radius", &GrenadeScript::radius);
    t.field("power", &GrenadeScript::power);
    t.field("minimumForce", &GrenadeScript::minimumForce);
    t.field("maximumForce", &GrenadeScript::maximumForce);
    t.field("throwForce", &GrenadeScript::throwForce);
    t.field("impactSound", &GrenadeScript::impactSound);
}

void GrenadeScript::awake() {
    rs::Random& random = engine().random();
    // The draw replaces a throwForce set in scene data; the minimum and maximum are what steer the
    // throw.
    throwForce = RandomRange(random, minimumForce, maximumForce);
    const int spin = RandomRange(random, 500, 1500);
    if (rs::Rigidbody* rb = getComponent<rs::Rigidbody>())
        rb->addRelativeTorque({static_cast<float>(spin), 0, 0});
}

void GrenadeScript::start() {
    if (rs::Rigidbody* rb = getComponent<rs::Rigidbody>()) rb->addForce(transform().forward() * throwForce);
    startRoutine(ExplosionTimer());
}

void GrenadeScript::onCollisionEnter(const rs::Collision&) {
    if (rs::AudioSource* s = impactSound.get()) s->play();
}

rs::Routine GrenadeScript::ExplosionTimer() {
    co_await rs::Seconds(grenadeTimer);
    rs::Engine& e = engine();
    const rs::Vec3 position = transform().position();
    rs::RaycastHit hit;
    // The effect is placed on a surface within 50 units below and turned to its normal. Higher up
    // no effect appears, but the blast still applies.
    if (rs::PhysicsWorld* w = rs::PhysicsWorld::of(e); w && w->raycast(position, -rs::math::kUp, hit, 50.0f))
        if (rs::Entity* prefab = explosionPrefab.get())
            e.instantiate(*prefab, hit.point, rs::math::lookRotation(hit.normal));
    ApplyBlast(e, ProjectileScript::BlastAt(position, radius, power * 5.0f));
    e.destroy(entity());
}

}  // namespace game
