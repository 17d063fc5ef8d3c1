#pragma once
// The player's hands: beside the controller, reads the same per-player input names and makes the
// character fire, aim, reload (a second press during a reload tries the quick reload), switch or
// holster weapons, throw grenades, and use the device in reach or pick up the pickup in reach.
// It shows the use hint while a device is in reach. A dead or frozen character takes no input.
#include "platform/core/component.h"
#include "platform/core/entity.h"

namespace game {

class KvTopDownCharController;
class KvTopDownCharInventory;

class KvTopDownPlayerInput : public rs::Component {
public:
    // Seconds between two weapon changes, so a held button or a spun wheel steps once at a time.
    float changeWeaponRate = 0.3f;
    // A throw whose closing animation event never comes ends after this long.
    float throwTimeout = 2.0f;
    // Trigger axes count as pressed past this value.
    static constexpr float kTriggerThreshold = 0.5f;

    void start() override;
    void update() override;

    // The steps of a frame, in the order they run (public for the scenarios).
    void aim();
    void fire();
    void reload();
    void changeWeapon();
    void equip();
    void throwGrenade();
    void use();

    bool canFire() const;

private:
    rs::Ref<KvTopDownCharController> controller_;
    rs::Ref<KvTopDownCharInventory> inventory_;
    float throwTimer_ = 0;
    bool triggerHeld_ = false;  // the weapon-change trigger was past the threshold last frame
    float lastShot_ = -1e9f;
};

}  // namespace game
