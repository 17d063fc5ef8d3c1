#pragma once
// Turns an animated character into a physics ragdoll. At set-up it collects the bone bodies (every
// child with a rigid body but the character itself) and the carried weapon and, by default,
// freezes them (kinematic, colliders off) so they follow the animation. On death the bones fall
// and can be pushed; after ragdollTimer seconds they freeze again where they came to rest, so dead
// bodies stop costing physics. A blown-apart body gets an explosion impulse on every bone.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvCharacterRagdoll : public rs::Component {
public:
    std::vector<rs::Ref<rs::Entity>> ragdollBones;
    bool DeactivateAtStart = true;
    rs::Ref<rs::Entity> weaponObject;
    std::vector<rs::Ref<rs::ParticleSystem>> VFXParticles;
    bool active = false;
    float ragdollTimer = 5;
    float activeRagdollTimer = 0;

    void start() override;
    void update() override;

    void InitializeRagdoll();
    void ActivateRagdoll();
    void DeactivateRagdoll();
    // Pushes `target`'s bone (or the bone nearest `position`) and the dropped weapon.
    void SetForceToRagdoll(rs::Vec3 position, rs::Vec3 force, rs::Entity* target);
    void SetExplosiveForce(rs::Vec3 position);

private:
    void collectParticles();
    void freezeBones();
};

}  // namespace game
