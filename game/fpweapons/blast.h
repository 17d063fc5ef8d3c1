#pragma once
// The blast of the first-person kit: launcher projectiles, hand grenades, explosive barrels and
// gas tanks all burst through here. Every collider inside the sphere is visited in the order the
// overlap query returns it: its entity's rigid body gets the explosion push, then the entity gets
// the hit, whatever kind of hit-receiving component it carries (ApplyBlastHit).
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace game {

struct Blast {
    rs::Vec3 centre{0};
    float radius = 0;
    float impulse = 0;          // the explosion push, falling off to nothing at `radius`
    float upwardsModifier = 0;  // how far below the centre the push is aimed from, so it lifts
    // What the blast does to the props and targets of the kit, which differs by its source.
    bool hitsTargets = true;       // pop-up targets and practice figures fall (not to a gas tank)
    bool playsTargetDown = false;  // a projectile also starts the target's fall animation itself
    float gasTankFuse = -1;        // a tank caught is set off and bursts after this; < 0: its own fuse
    // Damage to the soldiers it reaches, full at the centre and falling off to nothing at
    // `radius`, sent as the combat kit's hit from the players' side. 0: soldiers are only pushed.
    int damage = 0;
};

// The blast damage of the player's launcher projectiles and hand grenades, and of barrels.
inline constexpr int kProjectileBlastDamage = 160;
inline constexpr int kBarrelBlastDamage = 120;

// Pushes every body within the blast and hands each entity reached to ApplyBlastHit.
void ApplyBlast(rs::Engine& engine, const Blast& blast);

// One entity caught in a blast, by the component that takes the hit: a practice figure falls, a
// pop-up target goes down (once while it is down), a barrel is set off, a gas tank starts venting,
// a living soldier of the other side takes the blast's damage.
// The props and targets react only under their own tag; an entity without the matching component
// is passed over.
void ApplyBlastHit(rs::Entity& entity, const Blast& blast);

}  // namespace game
