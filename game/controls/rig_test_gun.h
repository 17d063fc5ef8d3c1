#pragma once
// A stand-in gun for the first-person rig until the real gun family arrives: while the fire
// button is held (or once per tap) it launches the bullet template from the muzzle at a fixed
// rate, ejects a casing and plays the shot.
#include "platform/audio/audio.h"
#include "platform/core/component.h"

namespace game {

class ShootButton;

class RigTestGun : public rs::Component {
public:
    rs::Ref<ShootButton> fireButton;
    rs::Ref<rs::Entity> bulletPrefab;
    rs::Ref<rs::Entity> casingPrefab;
    rs::Ref<rs::Entity> muzzle;            // bullets leave here, along its forward axis
    rs::Ref<rs::Entity> casingEjectPoint;  // casings appear here
    float bulletForce = 150;               // launch speed, units per second
    float fireRate = 8;                    // shots per second while held
    rs::AudioClipRef shotSound;
    rs::Ref<rs::AudioSource> audioSource;
    double lastShot = -1e9;

    void update() override;
    void Fire();
};

}  // namespace game
