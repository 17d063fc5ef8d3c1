#include "game/fpweapons/blast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "game/common/messages.h"
#include "game/common/tags.h"
#include "game/common/teams.h"
#include "game/fpweapons/explosive_barrel_script.h"
#include "game/fpweapons/gas_tank_script.h"
#include "game/fpweapons/target_script.h"
#include "game/kitweapons/kv_fighters.h"
#include "game/level/target_enemy.h"
#include "platform/animation/animation.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace game {

namespace {
// Blasts run one at a time on the main thread and only raise flags that are read later, so no
// blast starts inside another and one buffer serves them all.
std::array<rs::Collider*, 512> blastHits;
}  // namespace

void ApplyBlast(rs::Engine& engine, const Blast& blast) {
    rs::PhysicsWorld* world = rs::PhysicsWorld::of(engine);
    if (!world) return;
    rs::QueryFilter every;
    every.layerMask = rs::kAllLayers;
    const int n = world->overlapSphere(blast.centre, blast.radius, blastHits, every);
    for (int i = 0; i < n; ++i) {
        rs::Collider* c = blastHits[static_cast<size_t>(i)];
        if (!c || c->destroyed()) continue;
        rs::Entity& e = c->entity();
        if (rs::Rigidbody* rb = e.getComponent<rs::Rigidbody>())
            rb->addExplosionForce(blast.impulse, blast.centre, blast.radius, blast.upwardsModifier);
        ApplyBlastHit(e, blast);
    }
}

void ApplyBlastHit(rs::Entity& e, const Blast& blast) {
    if (e.compareTag(tags::Target)) {
        if (!blast.hitsTargets) return;
        // A practice figure stands for a soldier until the soldiers exist: a blast that reaches
        // it fells it, as a bullet does, or a level could not be won with a launcher.
        if (TargetEnemy* figure = e.getComponent<TargetEnemy>()) figure->isHit = true;
        if (TargetScript* target = e.getComponent<TargetScript>(); target && !target->isHit) {
            if (blast.playsTargetDown)
                if (rs::Animation* anim = e.getComponent<rs::Animation>()) anim->play("target_down");
            target->isHit = true;
        }
    } else if (e.compareTag(tags::ExplosiveBarrel)) {
        if (ExplosiveBarrelScript* barrel = e.getComponent<ExplosiveBarrelScript>()) barrel->explode = true;
    } else if (e.compareTag(tags::GasTank)) {
        if (GasTankScript* tank = e.getComponent<GasTankScript>()) {
            tank->isHit = true;
            if (blast.gasTankFuse >= 0) tank->explosionTimer = blast.gasTankFuse;
        }
    } else if (e.compareTag(tags::Enemy) && blast.damage > 0) {
        // The soldiers lose health only through the combat kit's hit, so the blast sends it as a
        // kit bullet of the players' side would. The fall-off is measured to the body's middle.
        std::optional<kv::Fighter> soldier = kv::EnemyFighter(e);
        if (!soldier || soldier->dead || soldier->team == teams::Players) return;
        const float d = glm::length(e.transform().position() + rs::Vec3(0, 1, 0) - blast.centre);
        const float share = blast.radius > 0 ? 1.0f - std::min(d, blast.radius) / blast.radius : 1.0f;
        const int damage = static_cast<int>(std::lround(static_cast<float>(blast.damage) * share));
        if (damage <= 0) return;
        e.sendMessage(msg::PlayerTeam, teams::Players);
        e.sendMessage(msg::BulletPos, blast.centre);
        e.sendMessage(msg::ApplyTempMod, 0.0f);
        e.sendMessage(msg::ApplyDamage, damage);
    }
}

}  // namespace game
