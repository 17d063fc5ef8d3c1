// KvWeapon: melee strikes of players and soldiers.
#include <glm/geometric.hpp>

#include "game/common/messages.h"
#include "game/common/tags.h"
#include "game/kitweapons/kv_fighters.h"
#include "game/kitweapons/kv_shots.h"
#include "game/kitweapons/kv_weapon.h"
#include "platform/core/engine.h"
#include "platform/core/entity.h"

namespace game {

// Team and strike position go out ahead of the damage, so a receiver that keeps them has them when
// the damage arrives.
void KvWeapon::HitWithMelee(rs::Entity& target) {
    target.sendMessage(msg::PlayerTeam, team);
    target.sendMessage(msg::BulletPos, MuzzlePosition());
    target.sendMessage(msg::ApplyDamage, meleeDamage);
}

// Targets are gathered first and struck afterwards, so what a hit sets off cannot disturb the
// scans. Sound and flash come even when there is no owner; the list is cleared before that early
// return, so no old targets stay in it.
void KvWeapon::AttackMelee() {
    PlayShootAudio();
    if (rs::Entity* flash = Muzzle.get()) EmitParticles(flash);
    FlashLight();

    meleeFinalTarget.clear();
    rs::Entity* owner = Player.get();
    if (!owner) return;
    const rs::Vec3 from = owner->transform().position();
    const rs::Vec3 facing = owner->transform().forward();
    // The best distance only shrinks, so a candidate is taken only when it is nearer than every
    // one taken before it in the scan order.
    float best = 100;
    // The best distance carries over from the first tag to the second. With a radius of 2,
    // fighters scanned at 1.5, 1.0 and 1.2 give two hits: the last is farther than 1.0 and is
    // passed over.
    for (const char* tag : {tags::Enemy, tags::Player}) {
        for (rs::Entity* e : engine().findAllWithTag(tag)) {
            const rs::Vec3 dir = e->transform().position() - from;
            const float d = glm::length(dir);
            if (kv::AngleBetween(facing, dir) > 90 || d >= MeleeRadius) continue;
            std::optional<kv::Fighter> fighter = kv::EnemyFighter(*e);
            if (!fighter) fighter = kv::CharacterFighter(*e);
            if (fighter && !fighter->dead && d < best && fighter->team != team) {
                meleeFinalTarget.emplace_back(e);
                best = d;
            }
        }
    }
    // Starting afresh lets a destroyable be hit even when a nearer fighter was already taken.
    best = 100;
    for (rs::Entity* e : engine().findAllWithTag(tags::Destroyable)) {
        const rs::Vec3 dir = e->transform().position() - from;
        const float d = glm::length(dir);
        if (kv::AngleBetween(facing, dir) <= 90 && d < best && d < MeleeRadius) {
            meleeFinalTarget.emplace_back(e);
            best = d;
        }
    }
    for (const rs::Ref<rs::Entity>& target : meleeFinalTarget)
        if (rs::Entity* e = target.get()) HitWithMelee(*e);
}

// Reach is measured from the muzzle to a point one unit above playerPos, not from the owner as in
// AttackMelee, and the caller has already picked the target. A miss still plays the sound and
// flash.
void KvWeapon::AIAttackMelee(rs::Vec3 playerPos, rs::Entity* targetGO) {
    PlayShootAudio();
    if (rs::Entity* flash = Muzzle.get()) EmitParticles(flash);
    FlashLight();
    if (!targetGO) return;
    if (glm::length(playerPos + rs::Vec3(0, 1, 0) - MuzzlePosition()) <= MeleeRadius) HitWithMelee(*targetGO);
}

}  // namespace game
