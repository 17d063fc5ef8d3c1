/*
 * Turns one player's buttons and axes into calls on the inventory beside it. Each frame update()
 * first ends an overdue throw and sets the use hint, then runs the input steps in a fixed order if
 * the character may act. The steps exclude one another through flags kept on the inventory,
 * chiefly isThrowing, UsingObject and Armed, so a throw started in one step already blocks the use
 * step after it. They read both component references unchecked and rely on the guard in update().
 */
#include "game/topdown/kv_top_down_player_input.h"

#include "game/kitweapons/kv_weapon.h"
#include "game/topdown/kv_top_down_char_controller.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "game/topdown/kv_top_down_links.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace game {

RS_COMPONENT(KvTopDownPlayerInput, "KvTopDownPlayerInput") {
    t.field("changeWeaponRate", &KvTopDownPlayerInput::changeWeaponRate, rs::atLeast(0.0f));
    t.field("throwTimeout", &KvTopDownPlayerInput::throwTimeout, rs::atLeast(0.0f));
}

using Ctrl = KvTopDownCharController::Ctrl;

void KvTopDownPlayerInput::start() {
    controller_ = getComponent<KvTopDownCharController>();
    inventory_ = getComponent<KvTopDownCharInventory>();
}

void KvTopDownPlayerInput::update() {
    KvTopDownCharController* c = controller_.get();
    KvTopDownCharInventory* inv = inventory_.get();
    if (!inv) return;
    const float dt = engine().time().deltaTime();
    // The timeout runs before the dead-or-frozen check below, so a stuck throw also ends while the
    // character takes no input.
    if (inv->isThrowing) {
        throwTimer_ += dt;
        if (throwTimer_ > throwTimeout) inv->EndThrow();
    }
    // The use hint shows while a device is in reach and the character is not using it.
    if (rs::Entity* hint = inv->HUDUseHelper.get()) {
        const bool show = inv->UsableObject && !inv->UsingObject && !inv->isDead;
        if (hint->activeSelf() != show) hint->setActive(show);
    }
    // The steps below dereference the controller and the inventory without a check of their own; a
    // caller outside update() must make sure both exist.
    if (!c || inv->isDead || c->m_isDead || !c->m_CanMove) return;
    aim();
    fire();
    reload();
    changeWeapon();
    equip();
    throwGrenade();
    use();
}

void KvTopDownPlayerInput::aim() {
    KvTopDownCharInventory& inv = *inventory_;
    // With alwaysAim set, the Aiming flag and the animator are left alone.
    if (inv.alwaysAim) return;
    const bool held = engine().input().getButton(controller_->inputName(Ctrl::kAim));
    // The button is read as a level, so a sprint drops the aim and a still held button brings it
    // back when the sprint ends.
    const bool aiming = held && !controller_->Sprinting;
    if (aiming == inv.Aiming) return;
    inv.Aiming = aiming;
    if (rs::Animator* a = inv.charAnimator.get()) a->setBool("Aiming", aiming);
}

bool KvTopDownPlayerInput::canFire() const {
    const KvTopDownCharController* c = controller_.get();
    const KvTopDownCharInventory* inv = inventory_.get();
    if (!c || !inv || inv->isDead || !inv->CanShoot || !inv->Armed) return false;
    return !c->Rolling && !inv->isThrowing && !c->Sprinting && !inv->UsingObject;
}

void KvTopDownPlayerInput::fire() {
    rs::Input& in = engine().input();
    KvTopDownCharInventory& inv = *inventory_;
    // Either fire axis is enough, and it is read as a level, so a held trigger asks for a shot
    // each frame.
    const bool pulled = in.getAxisRaw(controller_->inputName(Ctrl::kFire)) > kTriggerThreshold ||
                        in.getAxisRaw(controller_->inputName(Ctrl::kFireTrigger)) > kTriggerThreshold;
    KvWeapon* kv = inv.activeWeapon();
    if (!pulled || !kv || !canFire()) return;
    // Held, the weapon repeats at its own rate.
    const float now = static_cast<float>(engine().time().time());
    // FireRate is the gap between shots in seconds: at 0.25, a shot at 10.0 refuses the next until
    // 10.25. lastShot_ starts far in the past so that the first shot passes.
    if (now - lastShot_ < kv->FireRate) return;
    // Stamped before the melee branch, so strikes keep the same gap; a pull refused by canFire()
    // costs nothing.
    lastShot_ = now;
    inv.LastFireTimer = now;
    if (kv->Type == KvWeapon::Melee) {
        // The strike and its end come from the melee clip's events.
        if (rs::Animator* a = inv.charAnimator.get()) a->setTrigger("MeleeAttack");
        return;
    }
    kv->Shoot();
}

void KvTopDownPlayerInput::reload() {
    if (!engine().input().getButtonDown(controller_->inputName(Ctrl::kReload))) return;
    KvTopDownCharInventory& inv = *inventory_;
    KvWeapon* kv = inv.activeWeapon();
    if (!kv || controller_->Rolling) return;
    if (kv->Reloading)
        kv->TryQuickReload();
    else
        inv.WeaponReload();
}

void KvTopDownPlayerInput::changeWeapon() {
    rs::Input& in = engine().input();
    const float trigger = in.getAxisRaw(controller_->inputName(Ctrl::kChangeWTrigger));
    const bool triggerNow = trigger > kTriggerThreshold;
    // Only the crossing counts as a press: axis values 0.2, 0.8, 0.9 over three frames press once,
    // on the second.
    const bool triggerPressed = triggerNow && !triggerHeld_;
    // Stored before the returns below, so a trigger held through a refused change does not count
    // as a new press later.
    triggerHeld_ = triggerNow;
    const bool wheel = in.getAxisRaw(controller_->inputName(Ctrl::kScrollWheel)) != 0;
    if (!in.getButtonDown(controller_->inputName(Ctrl::kChangeWeapon)) && !wheel && !triggerPressed) return;
    KvTopDownCharInventory& inv = *inventory_;
    const float now = static_cast<float>(engine().time().time());
    if (now - inv.lastWeaponChange < changeWeaponRate || !inv.Armed || inv.isThrowing || inv.UsingObject)
        return;
    inv.ChangeWeapon();
}

void KvTopDownPlayerInput::equip() {
    if (!engine().input().getButtonDown(controller_->inputName(Ctrl::kEquipWeapon))) return;
    KvTopDownCharInventory& inv = *inventory_;
    if (!inv.activeWeapon() || inv.isThrowing || inv.UsingObject) return;
    // Flipped first, because EquipWeapon is given the new state.
    inv.Armed = !inv.Armed;
    inv.EquipWeapon(inv.Armed);
}

void KvTopDownPlayerInput::throwGrenade() {
    if (!engine().input().getButtonDown(controller_->inputName(Ctrl::kThrow))) return;
    KvTopDownCharInventory& inv = *inventory_;
    // No grenade, nothing to make one from, or busy: no throw starts.
    if (inv.grenadesCount <= 0 || !inv.grenadesPrefab || inv.isThrowing || inv.UsingObject ||
        controller_->Rolling)
        return;
    // While this is set, canFire(), changeWeapon(), equip() and use() refuse, and update() counts
    // throwTimer_, which therefore restarts here.
    inv.isThrowing = true;
    throwTimer_ = 0;
    inv.EnableArmIK(false);
    if (KvWeapon* kv = inv.activeWeapon()) {
        kv->TurnOffLaser();
        if (kv->Reloading) kv->CancelReload();
    }
    if (rs::Animator* a = inv.charAnimator.get()) {
        a->setTrigger("Throw");
    } else {
        // No clip to raise the events: the throw happens now.
        inv.ThrowG();
        inv.EndThrow();
    }
}

void KvTopDownPlayerInput::use() {
    if (!engine().input().getButtonDown(controller_->inputName(Ctrl::kUse))) return;
    KvTopDownCharInventory& inv = *inventory_;
    if (inv.UsingObject || inv.isThrowing || controller_->Rolling) return;
    if (rs::Entity* device = inv.UsableObject.get()) {
        // The first live component with the link decides. If it cannot be used now the press is
        // dropped, and a pickup in reach is not tried instead.
        for (const auto& comp : device->components())
            if (auto* link = dynamic_cast<KvUsableLink*>(comp.get()); link && !comp->destroyed()) {
                if (!link->UsableNow()) return;
                // The use starts on the character before the device hears of it, since a locked
                // KvUsableDevice can answer UseBy() at once with StopUse, which has to come after
                // the start.
                inv.StartUsingGeneric(link->UseTrigger());
                link->UseBy(inv.entity());
                return;
            }
        return;
    }
    if (inv.PickupObj) {
        inv.StartUsingGeneric("Pickup");
        inv.PickupItem();
    }
}

}  // namespace game
