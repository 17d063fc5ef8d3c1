// KvWeapon: aiming, shots, bullets, beams and their effects.
#include <glm/geometric.hpp>

#include "game/common/messages.h"
#include "game/common/random_ranges.h"
#include "game/common/tags.h"
#include "game/kitweapons/kv_bullet.h"
#include "game/kitweapons/kv_camera_shaker.h"
#include "game/kitweapons/kv_fighters.h"
#include "game/kitweapons/kv_light_animator.h"
#include "game/kitweapons/kv_shots.h"
#include "game/kitweapons/kv_weapon.h"
#include "game/kitweapons/kv_weapon_laser_beam.h"
#include "platform/core/engine.h"
#include "platform/core/entity.h"
#include "platform/physics/physics.h"

namespace game {

namespace {
// How far ahead a weapon with nothing to aim at looks along its muzzle.
constexpr float kAimAhead = 100;
// Where a beam that hits nothing ends, along the muzzle.
constexpr float kLaserMissRange = 100;

void playParticles(rs::Entity& e) {
    if (rs::ParticleSystem* ps = e.getComponentInChildren<rs::ParticleSystem>()) ps->play(true);
}
}  // namespace

rs::Vec3 KvWeapon::MuzzlePosition() const {
    return ShootFXPos ? ShootFXPos->transform().position() : transform().position();
}

void KvWeapon::AimAlongMuzzle() {
    const rs::Transform& from = ShootFXPos ? ShootFXPos->transform() : transform();
    FinalTarget = from.position() + from.forward() * kAimAhead;
}

void KvWeapon::AIAutoAim() {
    // A target destroyed between the owner's decision and the shot leaves the aim as it is.
    if (rs::Entity* target = AIEnemyTarget.get())
        FinalTarget = target->transform().position() + rs::Vec3(0, 1.5f, 0);
    else
        AimAlongMuzzle();
}

void KvWeapon::AutoAim() {
    rs::Entity* owner = Player.get();
    if (owner) {
        float best = 100;
        const rs::Vec3 from = owner->transform().position();
        const rs::Vec3 facing = owner->transform().forward();
        for (rs::Entity* e : engine().findAllWithTag(tags::Enemy)) {
            const rs::Vec3 dir = e->transform().position() - from;
            const float d = glm::length(dir);
            if (kv::AngleBetween(facing, dir) > AutoAimAngle || d >= AutoAimDistance || d >= best) continue;
            std::optional<kv::Fighter> soldier = kv::EnemyFighter(*e);
            if (!soldier || soldier->dead) continue;
            EnemyTargetAuto = e->transform().position() + rs::Vec3(0, 1, 0);
            best = d;
        }
    }
    rs::Entity* muzzle = ShootFXPos.get();
    if (EnemyTargetAuto != rs::Vec3(0)) {
        FinalTarget = EnemyTargetAuto;
        if (muzzle) muzzle->transform().lookAt(FinalTarget);
    } else if (rs::Entity* target = ShootTarget.get()) {
        if (muzzle) muzzle->transform().lookAt(target->transform().position());
        FinalTarget = target->transform().position();
    } else {
        AimAlongMuzzle();
    }
}

void KvWeapon::Shoot() {
    if (AIWeapon || turretWeapon)
        AIAutoAim();
    else
        AutoAim();
    if (ActualBullets >= 1) PlayShootAudio();

    rs::Random& random = engine().random();
    const int n = shotSize();
    const float step = radialAngleDirection / static_cast<float>(n);
    float angle = 0;
    for (int i = 0; i < n; ++i) {
        if (rs::Entity* muzzle = ShootFXPos.get()) {
            // The spread grows with the distance: AccDiv is an offset per 100 units.
            const rs::Vec3 r(RandomRange(random, -AccDiv, AccDiv), RandomRange(random, -AccDiv, AccDiv),
                             RandomRange(random, -AccDiv, AccDiv));
            const rs::Vec3 from = Player ? Player->transform().position() : muzzle->transform().position();
            const float d = glm::length(FinalTarget - from);
            muzzle->transform().lookAt(FinalTarget + r * (d / 100.0f));
            if (n >= 2 && radialAngleDirection > 0) {
                // The pellets of one shot cover the fan evenly, centred on the aim.
                muzzle->transform().rotate(rs::Vec3(0, angle - radialAngleDirection / 2 + step / 2, 0));
                angle += step;
            }
            if (ActualBullets >= 1 && !Reloading) {
                if (Type == Laser)
                    FireBeam();
                else if (BulletPrefab)
                    LaunchBullet();
            }
        }
        UpdateWeaponGUI();
        EnemyTargetAuto = rs::Vec3(0);
    }
}

void KvWeapon::PreparePhysics(rs::Entity& shot) {
    if (rs::Rigidbody* rb = shot.getComponent<rs::Rigidbody>()) rb->setKinematic(false);
    if (rs::Collider* c = shot.getComponent<rs::Collider>()) c->setEnabled(true);
}

void KvWeapon::LaunchBullet() {
    const rs::Transform& muzzle = ShootFXPos->transform();
    rs::Entity* shot = nullptr;
    if (usePooling) {
        // A weapon whose pool could not be built (no bullet template on its first frame, or not
        // a bullet kind then) launches nothing rather than index an empty ring.
        if (GameBullets.empty()) return;
        const int size = static_cast<int>(GameBullets.size());
        if (ActualGameBullet < 0 || ActualGameBullet >= size) ActualGameBullet = 0;
        shot = GameBullets[static_cast<size_t>(ActualGameBullet)].get();
        ActualGameBullet = (ActualGameBullet + 1) % size;
        if (!shot) return;
        // A bullet still flying when its slot comes round again is simply taken back.
        shot->transform().setPositionAndRotation(muzzle.position(), muzzle.rotation());
        KvBullet* bullet = shot->getComponent<KvBullet>();
        if (!bullet || bullet->UsesPhysics()) PreparePhysics(*shot);
        if (bullet) {
            bullet->timeToLive = bulletTimeToLive;
            bullet->ResetPooling();
        }
        shot->setActive(true);
    } else {
        shot = &engine().instantiate(*BulletPrefab, muzzle.position(), muzzle.rotation());
        KvBullet* bullet = shot->getComponent<KvBullet>();
        if (bullet) bullet->usePooling = false;
        shot->setActive(true);
        if (!bullet || bullet->UsesPhysics()) PreparePhysics(*shot);
        if (bullet) bullet->timeToLive = bulletTimeToLive;
    }
    if (rs::Entity* flash = Muzzle.get()) {
        flash->transform().setRotation(transform().rotation());
        EmitParticles(flash);
    }
    if (KvBullet* bullet = shot->getComponent<KvBullet>()) {
        // Every bullet carries its shooter's team, also when the owner changed sides after the
        // pool was built or the bullet is a fresh copy of a template.
        bullet->team = team;
        bullet->Damage = BulletDamage;
        bullet->temperatureMod = tempModFactor;
        bullet->BulletSpeed = BulletSpeed;
        bullet->BulletAccel = BulletAccel;
        if (usePooling) shot->transform().setLocalScale(bullet->OriginalScale * BulletSize);
    }
    AfterLaunch();
}

void KvWeapon::FireBeam() {
    const rs::Transform& muzzle = ShootFXPos->transform();
    const size_t count = actualBeams.size();
    if (count == 0) return;
    if (ActualGameBullet < 0 || static_cast<size_t>(ActualGameBullet) >= count) ActualGameBullet = 0;
    const size_t slot = static_cast<size_t>(ActualGameBullet);
    KvWeaponLaserBeam* beam = nullptr;
    if (rs::Entity* b = actualBeams[slot].get()) {
        b->transform().setPositionAndRotation(muzzle.position(), muzzle.rotation());
        b->setActive(true);
        beam = b->getComponent<KvWeaponLaserBeam>();
        if (beam) beam->Activate(laserLiveTime);
    }
    const rs::Vec3 start = muzzle.position();
    const rs::Vec3 forward = muzzle.forward();
    rs::Vec3 end = start + forward * kLaserMissRange;
    rs::Quat impactFacing = muzzle.rotation();
    bool showImpact = true;
    rs::RaycastHit hit;
    rs::PhysicsWorld* world = rs::PhysicsWorld::of(engine());
    if (world && world->raycast(start, forward, hit, rs::kInfinity, kv::ShotFilter(shotLayers_))) {
        end = hit.point;
        impactFacing = rs::math::lookRotation(hit.normal);
        rs::Entity* target = hit.entity();
        std::optional<kv::Fighter> fighter;
        if (target && target->compareTag(tags::Player))
            fighter = kv::CharacterFighter(*target);
        else if (target && (target->compareTag(tags::Enemy) || target->compareTag(tags::AIPlayer)))
            fighter = kv::EnemyFighter(*target);
        if (fighter && fighter->team != team) {
            rs::Ref<rs::Entity> damageFX = fighter->damageFX;
            target->sendMessage(msg::PlayerTeam, team);
            target->sendMessage(msg::BulletPos, hit.point);
            target->sendMessage(msg::ApplyTempMod, tempModFactor);
            if (generatesBloodDamage) {
                target->sendMessage(msg::ApplyDamage, BulletDamage);
                if (rs::Entity* fx = damageFX.get()) {
                    engine().instantiate(*fx, hit.point, rs::math::lookRotation(hit.normal));
                    showImpact = false;
                }
            } else {
                target->sendMessage(msg::ApplyDamageNoVFX, BulletDamage);
            }
        } else if (target && target->compareTag(tags::Destroyable)) {
            std::optional<int> theirs = kv::DestroyableTeam(*target);
            if (theirs && *theirs != team) {
                rs::Ref<rs::Rigidbody> body = target->getComponent<rs::Rigidbody>();
                target->sendMessage(msg::BulletPos, hit.point);
                target->sendMessage(msg::ApplyTempMod, tempModFactor);
                target->sendMessage(msg::ApplyDamage, BulletDamage);
                // A push into the surface.
                if (rs::Rigidbody* rb = body.get())
                    rb->addForceAtPosition(hit.normal * RandomRange(engine().random(), -400.0f, -200.0f),
                                           hit.point);
            }
        }
    }
    if (beam) beam->SetPositions(start, end);
    if (showImpact)
        if (slot < actualLaserHits.size())
            if (rs::Entity* impact = actualLaserHits[slot].get()) {
                impact->transform().setPositionAndRotation(end, impactFacing);
                impact->setActive(true);
                playParticles(*impact);
            }
    ActualGameBullet += 1;
    if (rs::Entity* flash = Muzzle.get()) {
        flash->transform().setRotation(transform().rotation());
        EmitParticles(flash);
    }
    if (static_cast<size_t>(ActualGameBullet) >= count) ActualGameBullet = 0;
    AfterLaunch();
}

void KvWeapon::AfterLaunch() {
    FlashLight();
    ActualBullets -= 1;
    ShakeCamera();
    if (ActualBullets <= 0) Reload();
}

void KvWeapon::FlashLight() {
    // The muzzle light is optional: a weapon without one simply fires without a flare.
    if (rs::Light* light = ShootFXLight.get())
        if (KvLightAnimator* animator = light->entity().getComponent<KvLightAnimator>())
            animator->AnimateLight(true);
}

void KvWeapon::ShakeCamera() {
    const float factor = AIWeapon ? shootShakeFactor * 0.5f : shootShakeFactor;
    // A player's shot shakes the camera its owner is seen through: its own in split screen, the
    // shared one otherwise, never another player's. The owner is asked at every shot, since a
    // weapon picked up changes hands.
    if (rs::Entity* owner = Player.get(); owner && !AIWeapon)
        for (const auto& c : owner->components())
            if (auto* holder = dynamic_cast<KvCameraHolder*>(c.get()); holder && !c->destroyed()) {
                if (KvCameraShaker* camera = kv::ShakerOf(holder->ShakenCamera()))
                    camera->Shake(factor, 0.2f);
                return;
            }
    // A soldier's or turret's shot (or a weapon whose owner has no camera) shakes the cameras that
    // see the muzzle.
    kv::ShakeCamerasThatSee(engine(), MuzzlePosition(), factor, 0.2f, kv::ShakeKind::Shot,
                            playerCamera.get());
}

void KvWeapon::PlayShootAudio() {
    rs::Random& random = engine().random();
    if (!ShootSFX.empty()) {
        const size_t i = ShootSFX.size() == 1
                             ? 0
                             : static_cast<size_t>(RandomRange(random, 0, static_cast<int>(ShootSFX.size())));
        const float volume = RandomRange(random, 0.6f, 1.0f);
        if (rs::AudioSource* audio = Audio.get(); audio && ShootSFX[i])
            audio->playOneShot(ShootSFX[i], volume);
    }
    if (!AIWeapon)
        if (rs::Entity* owner = Player.get())
            owner->sendMessage(msg::MakeNoise, shootingNoise, rs::SendOptions::RequireReceiver);
}

void KvWeapon::EmitParticles(rs::Entity* particles) {
    if (!particles) return;
    particles->setActive(true);
    playParticles(*particles);
}

}  // namespace game
