#pragma once
// A launcher rocket or grenade: pushed once when it appears, it bursts where it hits (pushing
// bodies, knocking targets down and setting props off) or, when driven by a constant push, on its
// own timer without pushing anything. Either way it hides and lingers a moment so trails fade.
#include "game/fpweapons/blast.h"
#include "platform/core/component.h"
#include "platform/rendering/rendering.h"

namespace game {

class ProjectileScript : public rs::Component {
public:
    bool useConstantForce = false;
    float constantForceSpeed = 0;
    float explodeAfter = 0;
    bool hasStartedExplode = false;
    bool hasCollided = false;
    rs::Ref<rs::Entity> explosionPrefab;
    float force = 5000;
    float despawnTime = 30;
    float radius = 50;
    float power = 250;
    bool usesParticles = false;
    rs::Ref<rs::ParticleSystem> smokeParticles;
    rs::Ref<rs::ParticleSystem> flameParticles;
    float destroyDelay = 0;

    void start() override;
    void fixedUpdate() override;
    void onCollisionEnter(const rs::Collision& collision) override;

    // The blast of the launcher projectiles and hand grenades: an explosion push (upward
    // modifier 3) on every body within `radius`, then figures felled, targets knocked down,
    // barrels set off and gas tanks burst at once.
    static Blast BlastAt(const rs::Vec3& centre, float radius, float impulse);

private:
    rs::Routine DestroyTimer();
    rs::Routine ExplodeSelf();
    rs::Routine DestroyAfterDelay();
    // Hidden, motionless and no longer solid: what is left after the burst.
    void GoInert();
};

}  // namespace game
