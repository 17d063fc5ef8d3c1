/*
 * Polls a ShootButton every frame and turns its two flags into shots. update decides when to fire
 * and Fire does the spawning and records the time in lastShot, from which the next held shot is
 * measured. Bullet, casing and sound are independent, so an unset one is skipped without stopping
 * the others.
 */
#include "game/controls/rig_test_gun.h"

#include "game/controls/shoot_button.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace game {

RS_COMPONENT(RigTestGun, "RigTestGun") {
    t.field("fireButton", &RigTestGun::fireButton);
    t.field("bulletPrefab", &RigTestGun::bulletPrefab);
    t.field("casingPrefab", &RigTestGun::casingPrefab);
    t.field("muzzle", &RigTestGun::muzzle);
    t.field("casingEjectPoint", &RigTestGun::casingEjectPoint);
    t.field("bulletForce", &RigTestGun::bulletForce);
    t.field("fireRate", &RigTestGun::fireRate);
    t.field("shotSound", &RigTestGun::shotSound);
    t.field("audioSource", &RigTestGun::audioSource);
    t.message("Fire", &RigTestGun::Fire);
}

void RigTestGun::update() {
    ShootButton* button = fireButton.get();
    if (!button) return;
    const double now = engine().time().time();
    // A rate of 8 makes a held shot due every 0.125 seconds. A rate of zero or less stops held
    // fire before the division, while taps still fire.
    const bool due = fireRate > 0 && now - lastShot >= 1.0 / fireRate;
    // A tap that went down and up between two frames never shows as held: the latch fires it.
    if ((button->Pressed && due) || button->Clicked) {
        button->Clicked = false;
        Fire();
    }
}

// Checks no rate itself, so a direct call fires at once and delays the next held shot.
void RigTestGun::Fire() {
    rs::Engine& e = engine();
    lastShot = e.time().time();
    const rs::Transform& from = muzzle ? muzzle->transform() : transform();
    if (rs::Entity* prefab = bulletPrefab.get()) {
        rs::Entity& bullet = e.instantiate(*prefab, from.position(), from.rotation());
        if (rs::Rigidbody* rb = bullet.getComponent<rs::Rigidbody>())
            rb->setVelocity(from.forward() * bulletForce);
    }
    if (rs::Entity* prefab = casingPrefab.get()) {
        const rs::Transform& at = casingEjectPoint ? casingEjectPoint->transform() : transform();
        e.instantiate(*prefab, at.position(), at.rotation());
    }
    if (rs::AudioSource* src = audioSource.get())
        if (shotSound) src->playOneShot(shotSound);
}

}  // namespace game
