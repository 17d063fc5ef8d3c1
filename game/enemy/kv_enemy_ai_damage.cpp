// KvEnemyAI: hits, temperature and death. Damage arrives as named messages from the kit's
// bullets, beams and melee strikes, from traps and from exploding props: "BulletPos" first (where
// the shot was), then "ApplyTempMod", then "ApplyDamage" or "ApplyDamageNoVFX".
//
// Heights: LastHitPos keeps the hit's true height. Soldiers fight on every floor of a tower, and
// a hit point flattened to the ground would put ragdoll pushes, blasts and pod impulses metres
// below an upper floor's bodies (launching them upward). Only the questions asked on the ground
// plane (which side the hit came from, which way the splatter and the pool face) flatten it.
#include <algorithm>
#include <cmath>

#include "game/common/approx.h"
#include "game/common/messages.h"
#include "game/common/random_ranges.h"
#include "game/common/tags.h"
#include "game/enemy/kv_blood_splatter.h"
#include "game/enemy/kv_character_ragdoll.h"
#include "game/enemy/kv_destroy_timer.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/kitweapons/kv_weapon.h"
#include "game/level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace game {

namespace {

// Seconds a detached splatter stays when none of its effects says how long its decals live.
constexpr float kSplatterMinLife = 5;

rs::Entity* childNamed(rs::Entity& root, const std::string& name) {
    for (rs::Transform* c : root.transform().children()) {
        if (c->entity().name() == name) return &c->entity();
        if (rs::Entity* deeper = childNamed(c->entity(), name)) return deeper;
    }
    return nullptr;
}

// Turns `t` about the vertical only, toward `point` seen from above.
void faceOnGround(rs::Transform& t, rs::Vec3 point) {
    const rs::Vec3 from = t.position();
    point.y = from.y;
    if (glm::length(point - from) > 1e-5f) t.lookAt(point);
}

void playAllParticles(rs::Entity& root) {
    for (rs::ParticleSystem* p : root.getComponentsInChildren<rs::ParticleSystem>()) p->play(false);
}

}  // namespace

void KvEnemyAI::BulletPos(rs::Vec3 BulletPosition) {
    LastHitPos = BulletPosition;
}

void KvEnemyAI::ApplyTempMod(float temperatureMod) {
    temperature = ChangedTemperature(temperature, temperatureMod, temperatureThreshold);
}

void KvEnemyAI::ApplyDamage(int damage) {
    if (actualState == Dead || dead) return;
    EnableArmIK(false);
    if (KvWeapon* w = weapon.get(); w && w->Type == KvWeapon::Melee) canAttack = false;
    rs::Transform& self = transform();
    rs::Animator* anim = enemyAnimator.get();
    if (anim) {
        if (type == Pod) {
            rs::Vec3 v = LastHitPos - self.position();
            v.y = 0;
            rs::Vec3 forward = self.forward();
            forward.y = 0;
            anim->setInteger(kSide, glm::dot(v, forward) > 0 ? 1 : 0);
        }
        anim->setTrigger(kHit);
        anim->setInteger(kType, HitAnimType());
    }
    Damaged = true;
    DamagedTimer = 1;
    if (!towerDefenseAI) {
        // A soldier that had no target when shot turns on the nearest candidate: standing there
        // flinching while bullets keep coming is not what a player expects of it.
        if (!playerTransform) GetClosestPlayer();
        if (rs::Entity* target = playerTransform.get()) {
            if (rs::NavMeshAgent* a = agent.get()) a->resetPath();
            CheckPlayerNoise(target->transform().position());
            actualState = ChasingPlayer;
        }
    }
    Health -= damage;
    if (KvBloodSplatter* splat = actualSplatVFX.get()) {
        faceOnGround(splat->transform(), LastHitPos);
        splat->Splat();
    }
    if (stopIfGetHit)
        if (rs::NavMeshAgent* a = agent.get()) a->setVelocity(rs::Vec3(0));
    if (Health <= 0) {
        if (damage >= damageThreshold) explosiveDeath = true;
        detachSplatter();
        Die(false);
    }
}

void KvEnemyAI::ApplyDamageNoVFX(int damage) {
    if (actualState == Dead || dead) return;
    Health -= damage;
    if (Health <= 0) {
        if (damage >= damageThreshold) explosiveDeath = true;
        detachSplatter();
        Die(true);
    }
}

void KvEnemyAI::ApplyDamagePassive(int damage) {
    ApplyDamageNoVFX(damage);
}

void KvEnemyAI::detachSplatter() {
    KvBloodSplatter* splat = actualSplatVFX.get();
    if (!splat) return;
    rs::Entity& e = splat->entity();
    e.transform().setParent(nullptr, true);
    if (e.getComponent<KvDestroyTimer>()) return;
    float life = kSplatterMinLife;
    for (rs::ParticleSystem* p : e.getComponentsInChildren<rs::ParticleSystem>(true))
        life = std::max(life, p->startLifetime);
    e.addComponent<KvDestroyTimer>()->DestroyTime = life;
}

void KvEnemyAI::setRendererFloat(const char* property, float value) {
    for (const rs::Ref<rs::Renderer>& ref : MeshRenderers) {
        rs::Renderer* r = ref.get();
        if (!r || !r->drawnMaterial().hasProperty(property)) continue;
        r->material().setFloat(property, value);
    }
}

void KvEnemyAI::UpdateRenderers() {
    if (!Damaged || MeshRenderers.empty()) return;
    DamagedTimer = rs::math::lerp(DamagedTimer, 0, deltaTime() * 15);
    if (Approximately(DamagedTimer, 0)) {
        DamagedTimer = 0;
        Damaged = false;
    }
    setRendererFloat("_DamageFX", DamagedTimer);
}

void KvEnemyAI::ApplyTemperature() {
    if (!useTemperature) return;
    if (TemperatureTickDue(temperature, tempTimer, deltaTime())) applyTemperatureDamage();
    if (!(mixedTemperature_ == temperature)) {
        mixedTemperature_ = temperature;
        setRendererFloat("_FrozenMix", rs::math::clamp01(1 - temperature));
        setRendererFloat("_BurningMix", rs::math::clamp01(temperature - 1));
    }
    if (rs::Entity* fx = actualFrozenVFX.get(); fx && fx->activeSelf() != (temperature < 1))
        fx->setActive(temperature < 1);
    if (rs::Entity* fx = actualBurningVFX.get(); fx && fx->activeSelf() != (temperature > 1))
        fx->setActive(temperature > 1);
}

void KvEnemyAI::applyTemperatureDamage() {
    if (!NearNeutralTemperature(temperature)) ApplyDamagePassive(temperatureDamage);
}

void KvEnemyAI::Die(bool temperatureDeath) {
    EnableArmIK(false);
    entity().sendMessageUpwards(msg::EnemyDead);
    entity().setTag(tags::Untagged);
    const rs::Vec3 hitDir = LastHitPos - transform().position();
    if (rs::Entity* fx = explosionFX.get())
        if (rs::Entity* root = childNamed(entity(), kRoot))
            engine().instantiate(*fx, root->transform().position(), rs::math::kIdentity, root);
    if (type == Pod)
        PodDestruction(hitDir);
    else
        SoldierDestruction(temperatureDeath);
    dead = true;
    // A blown-apart soldier's entity is only marked for removal at the end of the frame, so the
    // kill is paid here either way.
    if (GameManager* gm = GameManager::instance.get()) gm->AddMoney();
}

void KvEnemyAI::SoldierDestruction(bool temperatureDeath) {
    rs::Engine& e = engine();
    rs::Transform& self = transform();
    actualState = Dead;
    if (rs::Animator* anim = enemyAnimator.get()) anim->setBool(kDead, true);
    if (auto* cc = getComponent<rs::CharacterController>()) cc->setEnabled(false);
    if (auto* rb = getComponent<rs::Rigidbody>()) rb->setKinematic(true);
    if (rs::NavMeshAgent* a = agent.get()) e.destroy(*a);
    if (useRagdollDeath) {
        KvCharacterRagdoll* ragdoll = getComponent<KvCharacterRagdoll>();
        if (ragdoll) ragdoll->ActivateRagdoll();
        // Away from the hit, toward the chest; its length is the designer's factor (with a
        // little spread), whatever the distance the shot came from.
        const rs::Vec3 away = self.position() + rs::Vec3(0, 1.5f, 0) - LastHitPos;
        const float len = glm::length(away);
        const rs::Vec3 dir = len > 1e-5f ? away / len : rs::Vec3(0);
        ragdollForce = dir * ragdollForceFactor * RandomRange(e.random(), 0.8f, 1.2f);
        if (!temperatureDeath && ragdoll)
            ragdoll->SetForceToRagdoll(LastHitPos, ragdollForce, BurnAndFrozenVFXParent.get());
    }
    if (explosiveDeath)
        if (rs::Entity* body = actualExplosiveDeathVFX.get()) {
            body->transform().setPositionAndRotation(self.position(), self.rotation());
            body->setActive(true);
            body->sendMessage(msg::SetExplosiveForce, LastHitPos);
            e.destroy(entity());
            return;
        }
    if (!deathVFX || temperatureDeath) return;
    rs::Entity* pool = actualDeathVFX.get();
    if (!pool) return;
    // On the enemy's own floor, just above it by the designer's offset.
    const rs::Vec3 at = self.position();
    rs::Transform& t = pool->transform();
    t.setPosition(at);
    faceOnGround(t, LastHitPos);
    t.setPosition(at + rs::Vec3(0, deathVFXHeightOffset, 0));
    pool->setActive(true);
    playAllParticles(*pool);
}

void KvEnemyAI::PodDestruction(rs::Vec3 hitDir) {
    rs::Engine& e = engine();
    actualState = Dead;
    if (auto* rb = getComponent<rs::Rigidbody>()) e.destroy(*rb);
    if (auto* cc = getComponent<rs::CharacterController>()) e.destroy(*cc);
    if (rs::NavMeshAgent* a = agent.get()) e.destroy(*a);
    if (rs::Animator* anim = enemyAnimator.get()) anim->setEnabled(false);
    if (rs::Entity* root = childNamed(entity(), kRoot)) {
        if (auto* sphere = root->getComponent<rs::SphereCollider>()) sphere->setEnabled(true);
        if (auto* rb = root->getComponent<rs::Rigidbody>()) {
            // The ragdoll every enemy carries took the body for a bone and froze it out of the
            // physics world; it must be back in it to fall and take the push.
            rb->setEnabled(true);
            rb->setKinematic(false);
            rb->addForce(hitDir * -10.0f, rs::ForceMode::Impulse);
        }
    }
    if (destroyOnDead)
        if (auto* timer = getComponent<KvDestroyTimer>()) timer->setEnabled(true);
    entity().setName(entity().name() + "_DEAD");
}

int KvEnemyAI::HitAnimType() {
    return RandomRange(engine().random(), 0, std::max(1, hitAnimsMaxTypes));
}

}  // namespace game
