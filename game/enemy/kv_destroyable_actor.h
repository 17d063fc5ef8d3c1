#pragma once
// A breakable prop of the top-down levels (a barrel, a crate, a generator, a turret's housing). It
// takes hits ("ApplyDamage") and burning or freezing ("ApplyTempMod"), flashes when hit, shows a
// health bar, and once its health is gone it leaves an effect, shakes the cameras that see it,
// tells its parents ("ActorDestroyed") and, with RadialDamage, blasts what stands around it, so
// neighbouring props go up in a chain.
#include <array>
#include <limits>

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/physics/physics.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvDestroyableActor : public rs::Component {
public:
    int Health = 100;
    bool Destroyable = true;
    int ActualHealth = 100;
    bool Destroyed = false;
    bool useTemperature = true;
    float temperature = 1.0f;
    float temperatureThreshold = 2.0f;
    int temperatureDamage = 5;
    float onFireSpeedFactor = 0.5f;  // carried as data
    float tempTimer = 0;
    float shakeFactor = 3.0f;
    float shakeDuration = 1.0f;
    rs::Ref<rs::Entity> DestroyFX;
    rs::Vec3 DestroyFXOffset{0};
    rs::Ref<rs::Component> playerCamera;  // the camera named "PlayerCamera", a KvCameraShaker
    rs::Ref<rs::Entity> frozenVFX;
    rs::Ref<rs::Entity> burningVFX;
    rs::Ref<rs::Entity> actualFrozenVFX;
    rs::Ref<rs::Entity> actualBurningVFX;
    bool RadialDamage = true;
    float DamageRadius = 2.0f;
    int Damage = 50;
    bool Damaged = false;
    float DamagedTimer = 0;
    int team = 3;
    bool ShowHealthBar = false;
    rs::Ref<rs::Entity> HealthBar;
    rs::Color HealthBarColor{1, 1, 1, 1};
    rs::Ref<rs::Entity> HealthBarParent;
    rs::MeshRef AreaRing;  // for the level designers' tools only

    void start() override;
    void update() override;

    void ApplyDamage(int damage);
    void ApplyTempMod(float temperatureMod);
    void ApplyTemperature();
    virtual void applyTemperatureDamage();
    void ApplyDamagePassive(int damage);
    void DestroyActor();
    void ActivateHealthBar(bool active);

    // The bar's horizontal scale for a health value: the share of Health left, within 0..1 (0
    // for a prop whose Health is 0 or less).
    float healthBarScale(int health) const;

private:
    void setOwnFloat(const char* property, float value);
    void shakeCameras(const rs::Vec3& at);
    void blast(const rs::Vec3& centre);
    std::array<rs::Collider*, 64> blastHits_{};
    // The temperature the material mixes were last written for (NaN: never), so a prop at a
    // steady temperature does not rewrite its material every frame.
    float mixedTemperature_ = std::numeric_limits<float>::quiet_NaN();
};

}  // namespace game
