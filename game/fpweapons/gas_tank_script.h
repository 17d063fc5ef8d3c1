#pragma once
// A gas tank: once hit it vents burning gas, spinning and driven about by the jet with a rising
// hiss, and bursts after its timer, setting off the tanks and barrels around it.
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/rendering/rendering.h"

namespace game {

class GasTankScript : public rs::Component {
public:
    float randomRotationValue = 0;
    float randomValue = 0;
    bool routineStarted = false;
    bool isHit = false;
    rs::Ref<rs::Entity> explosionPrefab;
    rs::Ref<rs::Entity> destroyedGasTankPrefab;
    float explosionTimer = 0;
    float rotationSpeed = 0;
    float maxRotationSpeed = 0;
    float moveSpeed = 0;
    float audioPitchIncrease = 0.5f;
    float explosionRadius = 12.5f;
    float explosionForce = 4000;
    rs::Ref<rs::Light> lightObject;
    rs::Ref<rs::ParticleSystem> flameParticles;
    rs::Ref<rs::ParticleSystem> smokeParticles;
    rs::Ref<rs::AudioSource> flameSound;
    rs::Ref<rs::AudioSource> impactSound;
    bool audioHasPlayed = false;

    void start() override;
    void update() override;
    void onCollisionEnter(const rs::Collision& collision) override;

private:
    rs::Routine Explode();
};

}  // namespace game
