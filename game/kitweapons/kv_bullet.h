#pragma once
// The combat kit's bullet, rocket and grenade. A weapon launches it from its pool (or as a fresh
// copy of its template); it flies by itself, finds what it hits by a look-ahead ray or by
// contacts, hurts it with named messages chosen by the tag and team of what it hit, leaves an
// impact effect and a decal, and goes back to its pool or is destroyed.
#include <array>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/physics.h"

namespace game {

class KvBullet : public rs::Component {
public:
    bool isGrenade = false;
    float explodeTimer = 5;
    bool friendlyFire = true;
    bool UsePhysicsToTranslate = false;
    bool UsePhysicsCollisions = false;
    int team = 0;
    int Damage = 0;
    float HitForce = 100;
    // Distance per frame at 60 frames a second; other frame rates move the same distance per
    // second.
    float BulletSpeed = 1;
    float BulletAccel = 0;
    float temperatureMod = 0;
    rs::Vec3 fwd{0};
    bool RadialDamage = false;
    float DamageRadius = 3;
    float RadialForce = 600;
    float cameraShakeFactor = 3;
    float cameraShakeDuration = 0.5f;
    bool generatesBloodDamage = true;
    rs::Ref<rs::Entity> DefaultImpactFX;
    bool UseDefaultImpactFX = true;
    rs::Ref<rs::Entity> DefaultImpactDecal;
    std::vector<rs::Ref<rs::Entity>> DetachOnDie;
    bool usePooling = true;
    float timeToLive = 3;
    std::vector<rs::Vec3> DetachablePositions;
    std::vector<rs::Quat> DetachableRotations;
    std::vector<rs::Vec3> DetachableScales;
    rs::Vec3 OriginalScale{1};
    bool alreadyDestroyed = false;
    // A KvCameraShaker without a camera of its own, shaken with the cameras that see a blast.
    rs::Ref<rs::Component> playerCamera;

    void InitializePooling();
    void ResetPooling();
    void DestroyBullet(rs::Vec3 HitNormal, rs::Vec3 HitPos, rs::Entity* Target, const std::string& HitTag);
    void DestroyGrenade(rs::Vec3 HitNormal, rs::Vec3 HitPos);

    // True for a bullet of a weapon's pool: usePooling is set and the pool set it up. Anything
    // else that carries a KvBullet (a copy made by a gun, a thrown grenade) is destroyed when it
    // ends, so it can never be left deactivated and forgotten.
    bool pooled() const { return usePooling && fromPool_; }
    // Whether the bullet needs its body and collider in the physics world: moved by its body,
    // hitting by contacts, or a grenade. Any other bullet keeps them switched off (see
    // LeavePhysicsUnlessUsed) and the weapon leaves them so at launch.
    bool UsesPhysics() const;

    void awake() override;
    void start() override;
    void update() override;
    void onCollisionEnter(const rs::Collision& collision) override;

private:
    void Blast(rs::Collider& collider, bool withTeam, const rs::Vec3& centre);
    void DirectHit(const rs::Vec3& HitNormal, const rs::Vec3& HitPos, rs::Entity& Target,
                   const std::string& HitTag);
    void Send(rs::Entity& target, bool withTeam, const rs::Vec3& position, bool blood);
    void DetachEntries(bool toRoot);
    void End();
    void MoveTo(const rs::Vec3& position, float step);
    void LeavePhysicsUnlessUsed();
    bool shakesCameras() const { return cameraShakeFactor != 0 && cameraShakeDuration > 0; }
    // Shakes every camera that sees the blast at `at`.
    void ShakeCameras(const rs::Vec3& at);

    bool fromPool_ = false;
    uint32_t shotLayers_ = rs::kDefaultQueryLayers;
    rs::Ref<rs::Collider> ownCollider_;
    float poolExplodeTimer_ = 5;  // a pooled grenade's fuse at set-up, restored at every launch
    std::array<rs::Collider*, 64> blastHits_{};
};

}  // namespace game
