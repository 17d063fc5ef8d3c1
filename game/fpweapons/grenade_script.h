#pragma once
// A thrown hand grenade: tumbles away on a random throw force, knocks on what it bounces off, and
// bursts when its fuse runs out.
#include "platform/audio/audio.h"
#include "platform/core/component.h"

namespace game {

class GrenadeScript : public rs::Component {
public:
    float grenadeTimer = 5;
    rs::Ref<rs::Entity> explosionPrefab;
    float radius = 25;
    float power = 350;
    float minimumForce = 1500;
    float maximumForce = 2500;
    float throwForce = 0;
    rs::Ref<rs::AudioSource> impactSound;

    void awake() override;
    void start() override;
    void onCollisionEnter(const rs::Collision& collision) override;

private:
    rs::Routine ExplosionTimer();
};

}  // namespace game
