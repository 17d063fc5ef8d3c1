#include "game/kitweapons/kv_bullet.h"

#include <span>

#include "game/common/messages.h"
#include "game/common/tags.h"
#include "game/enemy/kv_destroy_timer.h"
#include "game/kitweapons/kv_camera_shaker.h"
#include "game/kitweapons/kv_fighters.h"
#include "game/kitweapons/kv_shots.h"
#include "game/level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/entity.h"
#include "platform/rendering/rendering.h"

namespace game {

RS_COMPONENT(KvBullet, "KvBullet") {
    t.field("isGrenade", &KvBullet::isGrenade);
    t.field("explodeTimer", &KvBullet::explodeTimer);
    t.field("friendlyFire", &KvBullet::friendlyFire);
    t.field("UsePhysicsToTranslate", &KvBullet::UsePhysicsToTranslate);
    t.field("UsePhysicsCollisions", &KvBullet::UsePhysicsCollisions);
    t.field("team", &KvBullet::team);
    t.field("Damage", &KvBullet::Damage);
    t.field("HitForce", &KvBullet::HitForce);
    t.field("BulletSpeed", &KvBullet::BulletSpeed);
    t.field("BulletAccel", &KvBullet::BulletAccel);
    t.field("temperatureMod", &KvBullet::temperatureMod);
    t.field("fwd", &KvBullet::fwd);
    t.field("RadialDamage", &KvBullet::RadialDamage);
    t.field("DamageRadius", &KvBullet::DamageRadius);
    t.field("RadialForce", &KvBullet::RadialForce);
    t.field("cameraShakeFactor", &KvBullet::cameraShakeFactor);
    t.field("cameraShakeDuration", &KvBullet::cameraShakeDuration);
    t.field("generatesBloodDamage", &KvBullet::generatesBloodDamage);
    t.field("DefaultImpactFX", &KvBullet::DefaultImpactFX);
    t.field("UseDefaultImpactFX", &KvBullet::UseDefaultImpactFX);
    t.field("DefaultImpactDecal", &KvBullet::DefaultImpactDecal);
    t.field("DetachOnDie", &KvBullet::DetachOnDie);
    t.field("usePooling", &KvBullet::usePooling);
    t.field("timeToLive", &KvBullet::timeToLive);
    t.field("DetachablePositions", &KvBullet::DetachablePositions);
    t.field("DetachableRotations", &KvBullet::DetachableRotations);
    t.field("DetachableScales", &KvBullet::DetachableScales);
    t.field("OriginalScale", &KvBullet::OriginalScale);
    t.field("alreadyDestroyed", &KvBullet::alreadyDestroyed);
}

namespace {

// Seconds a detached trail or smoke entry stays behind a finished bullet.
constexpr float kDetachedLife = 10;

// ---- destroy timers of DetachOnDie entries ----------------------------------------------------

// At pool set-up: a disabled timer that deactivates the entry instead of destroying it.
void GivePoolTimer(rs::Entity& entry) {
    KvDestroyTimer* timer = entry.addComponent<KvDestroyTimer>();
    timer->UseObjectPooling = true;
    timer->setEnabled(false);
}

// At every launch of a pooled bullet: the timer stops, and counts from zero when it runs again
// (it keeps its count otherwise, and would deactivate a trail the moment it is next detached).
void StopTimer(rs::Entity& entry) {
    if (KvDestroyTimer* timer = entry.getComponent<KvDestroyTimer>()) {
        timer->setEnabled(false);
        timer->Timer = 0;
    }
}

// When the bullet ends: the entry's own timer runs for `seconds`. False when it has none.
bool StartTimer(rs::Entity& entry, float seconds) {
    KvDestroyTimer* timer = entry.getComponent<KvDestroyTimer>();
    if (!timer) return false;
    timer->DestroyTime = seconds;
    timer->setEnabled(true);
    return true;
}

// A new timer that removes the entry after `seconds`.
void GiveTimer(rs::Entity& entry, float seconds) {
    KvDestroyTimer* timer = entry.addComponent<KvDestroyTimer>();
    timer->DestroyTime = seconds;
}

rs::Quat alongNormal(const rs::Vec3& normal) {
    return rs::math::lookRotation(normal);
}

}  // namespace

void KvBullet::awake() {
    shotLayers_ = kv::ShotLayers(engine());
    ownCollider_ = entity().getComponent<rs::Collider>();
}

bool KvBullet::UsesPhysics() const {
    return UsePhysicsToTranslate || UsePhysicsCollisions || isGrenade;
}

void KvBullet::LeavePhysicsUnlessUsed() {
    // A bullet that flies by its own steps and finds its hits with its ray has no use for its
    // body and collider in the physics world: there they would only be teleported every frame,
    // and two hundred of them cost every physics step more than all their rays together.
    if (UsesPhysics()) return;
    if (rs::Collider* c = entity().getComponent<rs::Collider>(); c && c->enabled()) c->setEnabled(false);
    if (rs::Rigidbody* rb = entity().getComponent<rs::Rigidbody>(); rb && rb->enabled())
        rb->setEnabled(false);
}

void KvBullet::start() {
    LeavePhysicsUnlessUsed();
    if (UsePhysicsToTranslate && !isGrenade)
        if (rs::Rigidbody* rb = entity().getComponent<rs::Rigidbody>())
            rb->addForce(transform().forward() * BulletSpeed * 10.0f);
    // The camera without a view of its own is looked up by name over the whole scene; a bullet
    // that shakes nothing (the first-person guns' bullets, fired many times a second) skips the
    // search, here and at its blast.
    if (shakesCameras()) playerCamera = kv::FindPlayerCamera(engine(), false);
}

void KvBullet::ShakeCameras(const rs::Vec3& at) {
    if (!shakesCameras()) return;
    kv::ShakeCamerasThatSee(engine(), at, cameraShakeFactor, cameraShakeDuration, kv::ShakeKind::Blast,
                            playerCamera.get());
}

void KvBullet::InitializePooling() {
    fromPool_ = true;
    poolExplodeTimer_ = explodeTimer;
    if (!DetachOnDie.empty() && !isGrenade) {
        DetachablePositions.assign(DetachOnDie.size(), rs::Vec3(0));
        DetachableRotations.assign(DetachOnDie.size(), rs::math::kIdentity);
        DetachableScales.assign(DetachOnDie.size(), rs::Vec3(1));
        for (size_t i = 0; i < DetachOnDie.size(); ++i) {
            rs::Entity* entry = DetachOnDie[i].get();
            if (!entry) continue;
            DetachablePositions[i] = entry->transform().localPosition();
            DetachableRotations[i] = entry->transform().localRotation();
            DetachableScales[i] = entry->transform().localScale();
            GivePoolTimer(*entry);
        }
    }
    OriginalScale = transform().localScale();
    LeavePhysicsUnlessUsed();
}

void KvBullet::ResetPooling() {
    alreadyDestroyed = false;
    UseDefaultImpactFX = true;
    if (fromPool_ && isGrenade) explodeTimer = poolExplodeTimer_;
    if (!DetachOnDie.empty() && !isGrenade) {
        for (size_t i = 0; i < DetachOnDie.size(); ++i) {
            rs::Entity* entry = DetachOnDie[i].get();
            if (!entry) continue;
            entry->transform().setParent(&transform(), false);
            if (i < DetachablePositions.size()) {
                entry->transform().setLocalPosition(DetachablePositions[i]);
                entry->transform().setLocalRotation(DetachableRotations[i]);
                entry->transform().setLocalScale(DetachableScales[i]);
            }
            StopTimer(*entry);
            // A timer that ran out deactivated the entry; the bullet needs its trail back.
            entry->setActive(true);
        }
    }
    if (rs::TrailRenderer* trail = entity().getComponentInChildren<rs::TrailRenderer>(true)) trail->clear();
}

void KvBullet::update() {
    const float dt = engine().time().deltaTime();
    // The step is a distance per frame at 60 frames a second, scaled by the frame time so that
    // a bullet covers the same distance per second at any frame rate.
    float step = 0;
    rs::Transform& t = transform();
    rs::Vec3 position = t.position();
    if (!UsePhysicsToTranslate) {
        if (BulletSpeed > 0.01f) BulletSpeed += BulletAccel * dt;
        step = BulletSpeed * dt * 60.0f;
        fwd = t.rotation() * rs::math::kForward;
        position += fwd * step;
        MoveTo(position, step);
    }
    if (!alreadyDestroyed && step > 0 && fwd != rs::Vec3(0))
        if (rs::PhysicsWorld* world = rs::PhysicsWorld::of(engine())) {
            const rs::QueryFilter filter = kv::ShotFilter(shotLayers_, ownCollider_.get());
            rs::RaycastHit hit;
            if (world->raycast(position, fwd, hit, 2.0f * step, filter)) {
                rs::Entity* target = hit.entity();
                if (target && !target->compareTag(tags::Bullets) && !target->compareTag(tags::MainCamera)) {
                    DestroyBullet(hit.normal, hit.point, target, target->tag());
                    return;
                }
            }
        }
    if (!isGrenade) {
        timeToLive -= dt;
        if (timeToLive <= 0) End();
    } else if (explodeTimer <= 0) {
        DestroyGrenade(rs::Vec3(0, -1, 0), transform().position());
    } else {
        explodeTimer -= dt;
    }
}

void KvBullet::MoveTo(const rs::Vec3& position, float step) {
    // One step along the bullet's own forward axis. Under a parent that is neither turned nor
    // scaled (its pool's entity) the step is taken in local space, which spares inverting the
    // parent's matrix for every bullet and frame; anywhere else the world placement is set.
    rs::Transform& t = transform();
    rs::Transform* parent = t.parent();
    if (parent && parent->rotation() == rs::math::kIdentity && parent->lossyScale() == rs::Vec3(1)) {
        t.setLocalPosition(t.localPosition() + t.localRotation() * rs::Vec3(0, 0, step));
        return;
    }
    t.setPosition(position);
}

void KvBullet::onCollisionEnter(const rs::Collision& collision) {
    if (!UsePhysicsCollisions || alreadyDestroyed || !entity().activeInHierarchy()) return;
    rs::Entity* target = collision.entity();
    if (!target) return;
    rs::Vec3 normal(0), point = transform().position();
    if (collision.contactCount() > 0) {
        normal = collision.contact(0).normal;
        point = collision.contact(0).point;
    }
    DestroyBullet(normal, point, target, target->tag());
}

void KvBullet::Send(rs::Entity& target, bool withTeam, const rs::Vec3& position, bool blood) {
    if (withTeam) target.sendMessage(msg::PlayerTeam, team);
    target.sendMessage(msg::BulletPos, position);
    target.sendMessage(msg::ApplyTempMod, temperatureMod);
    target.sendMessage(blood ? msg::ApplyDamage : msg::ApplyDamageNoVFX, Damage);
}

void KvBullet::Blast(rs::Collider& collider, bool withTeam, const rs::Vec3& centre) {
    rs::Entity& target = collider.entity();
    if (rs::Rigidbody* rb = target.getComponent<rs::Rigidbody>())
        rb->addExplosionForce(RadialForce, centre, DamageRadius * 3.0f);
    // A blast always draws blood, whatever the bullet's own setting.
    Send(target, withTeam, centre, true);
}

void KvBullet::DirectHit(const rs::Vec3& HitNormal, const rs::Vec3& HitPos, rs::Entity& Target,
                         const std::string& HitTag) {
    const rs::Vec3 position = transform().position();
    if (HitTag == tags::Destroyable) {
        std::optional<int> theirs = kv::DestroyableTeam(Target);
        if (!theirs || *theirs == team) return;
        Target.sendMessage(msg::BulletPos, position);
        Target.sendMessage(msg::ApplyTempMod, temperatureMod);
        if (generatesBloodDamage) {
            Target.sendMessage(msg::ApplyDamage, Damage);
            if (rs::Rigidbody* rb = Target.getComponent<rs::Rigidbody>())
                rb->addForceAtPosition(HitNormal * -HitForce, HitPos);
        } else {
            Target.sendMessage(msg::ApplyDamageNoVFX, Damage);
        }
    } else if (HitTag == tags::Glass) {
        engine().destroy(Target);
    } else if (HitTag == tags::Player) {
        // A player's own side never costs it a life: the shooter's team is compared like for
        // every other target.
        if (kv::PlayerTeamOf(Target) == team) return;
        if (GameManager* gm = GameManager::instance.get()) gm->Score();
        Send(Target, true, position, generatesBloodDamage);
    } else if (HitTag == tags::AIPlayer || HitTag == tags::Enemy) {
        std::optional<kv::Fighter> soldier = kv::EnemyFighter(Target);
        if (!soldier || soldier->team == team) return;
        Send(Target, true, position, generatesBloodDamage);
        if (generatesBloodDamage && soldier->damageFX) {
            engine().instantiate(*soldier->damageFX, HitPos, alongNormal(HitNormal));
            UseDefaultImpactFX = false;
        }
    }
}

void KvBullet::DestroyBullet(rs::Vec3 HitNormal, rs::Vec3 HitPos, rs::Entity* Target,
                             const std::string& HitTag) {
    alreadyDestroyed = true;
    rs::Ref<rs::Entity> target = Target;
    if (RadialDamage) {
        if (Target)
            if (rs::Rigidbody* rb = Target->getComponent<rs::Rigidbody>())
                rb->addForceAtPosition(HitNormal * -HitForce, HitPos);
        if (rs::Rigidbody* own = entity().getComponent<rs::Rigidbody>()) own->setKinematic(true);
        if (rs::Collider* own = entity().getComponent<rs::Collider>()) own->setEnabled(false);
        const rs::Vec3 centre = transform().position();
        if (rs::PhysicsWorld* world = rs::PhysicsWorld::of(engine())) {
            const int n = world->overlapSphere(centre, DamageRadius, std::span<rs::Collider*>(blastHits_));
            for (int i = 0; i < n; ++i) {
                rs::Ref<rs::Collider> hit = blastHits_[static_cast<size_t>(i)];
                if (!hit) continue;
                rs::Entity& e = hit->entity();
                if (e.compareTag(tags::Destroyable)) {
                    std::optional<int> theirs = kv::DestroyableTeam(e);
                    if (theirs && *theirs != team) Blast(*hit, false, centre);
                } else if (e.compareTag(tags::Glass)) {
                    Blast(*hit, false, centre);
                } else if (e.compareTag(tags::Player)) {
                    std::optional<kv::Fighter> player = kv::CharacterFighter(e);
                    if (player && player->team != team) Blast(*hit, true, centre);
                } else if (e.compareTag(tags::AIPlayer) || e.compareTag(tags::Enemy)) {
                    std::optional<kv::Fighter> soldier = kv::EnemyFighter(e);
                    if (soldier && soldier->team != team) Blast(*hit, true, centre);
                }
            }
        }
        ShakeCameras(centre);
    } else if (Target) {
        DirectHit(HitNormal, HitPos, *Target, HitTag);
    }

    if (rs::Entity* fx = DefaultImpactFX.get(); fx && UseDefaultImpactFX)
        engine().instantiate(*fx, HitPos, alongNormal(HitNormal));
    if (rs::Entity* decalTemplate = DefaultImpactDecal.get();
        decalTemplate && HitTag != tags::Enemy && HitTag != tags::Player && HitTag != tags::AIPlayer) {
        rs::Entity& decal = engine().instantiate(*decalTemplate, HitPos, alongNormal(HitNormal));
        decal.transform().translate(rs::Vec3(0, 0, 0.01f), rs::Space::Self);
        // The decal moves with what it marks (and goes with it when it is destroyed).
        if (rs::Entity* t = target.get()) decal.transform().setParent(&t->transform(), true);
    }
    DetachEntries(false);
    End();
}

void KvBullet::DetachEntries(bool toRoot) {
    rs::Transform* parent = toRoot ? nullptr : transform().parent();
    for (const rs::Ref<rs::Entity>& ref : DetachOnDie) {
        rs::Entity* entry = ref.get();
        if (!entry) continue;
        entry->transform().setParent(parent, true);
        if (toRoot || !StartTimer(*entry, kDetachedLife)) {
            // A pooled bullet takes its entries back at its next launch; anything else left
            // behind would stay in the scene for good.
            if (toRoot || !pooled()) GiveTimer(*entry, kDetachedLife);
        }
    }
}

void KvBullet::End() {
    if (pooled())
        entity().setActive(false);
    else
        engine().destroy(entity());
}

void KvBullet::DestroyGrenade(rs::Vec3 HitNormal, rs::Vec3 HitPos) {
    // A grenade of a weapon's pool keeps its body and collider for its next throw; the blast
    // must not find the grenade itself either way.
    rs::Rigidbody* ownBody = entity().getComponent<rs::Rigidbody>();
    rs::Collider* ownCollider = entity().getComponent<rs::Collider>();
    if (pooled()) {
        if (ownBody) ownBody->setKinematic(true);
        if (ownCollider) ownCollider->setEnabled(false);
    } else {
        if (ownBody) engine().destroyImmediate(*ownBody);
        if (ownCollider) engine().destroyImmediate(*ownCollider);
    }
    const rs::Vec3 centre = transform().position();
    if (rs::PhysicsWorld* world = rs::PhysicsWorld::of(engine())) {
        const int n = world->overlapSphere(centre, DamageRadius, std::span<rs::Collider*>(blastHits_));
        for (int i = 0; i < n; ++i) {
            rs::Ref<rs::Collider> hit = blastHits_[static_cast<size_t>(i)];
            if (!hit) continue;
            rs::Entity& e = hit->entity();
            if (e.compareTag(tags::Destroyable)) {
                std::optional<int> theirs = kv::DestroyableTeam(e);
                if (theirs && *theirs != team) Blast(*hit, false, centre);
            } else if (e.compareTag(tags::Player)) {
                std::optional<kv::Fighter> player = kv::CharacterFighter(e);
                if (player && (friendlyFire || player->team != team)) Blast(*hit, true, centre);
            } else if (e.compareTag(tags::AIPlayer) || e.compareTag(tags::Enemy)) {
                std::optional<kv::Fighter> soldier = kv::EnemyFighter(e);
                if (soldier && soldier->team != team) Blast(*hit, true, centre);
            }
        }
    }
    if (rs::Entity* fx = DefaultImpactFX.get(); fx && UseDefaultImpactFX)
        engine().instantiate(*fx, HitPos + rs::Vec3(0, 0.32f, 0), rs::math::kIdentity);
    if (rs::Entity* decalTemplate = DefaultImpactDecal.get()) {
        rs::Entity& decal = engine().instantiate(*decalTemplate, HitPos, alongNormal(HitNormal));
        decal.transform().translate(rs::Vec3(0, 0, 0.01f), rs::Space::Self);
    }
    ShakeCameras(centre);
    DetachEntries(true);
    End();
}

}  // namespace game
