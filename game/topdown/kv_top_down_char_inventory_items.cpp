// KvTopDownCharInventory: what the character carries and handles. The weapon slots and the
// active weapon, reloading, grenades, melee, keys, the compass, and the device or pickup in reach.
// Several of these are the targets of animation events (throw, melee, pick-up) and of the input
// driver (kv_top_down_player_input.h).
#include <algorithm>
#include <cmath>

#include "game/common/messages.h"
#include "game/common/tags.h"
#include "game/enemy/kv_character_ik.h"
#include "game/kitweapons/kv_bullet.h"
#include "game/kitweapons/kv_weapon.h"
#include "game/topdown/kv_char_controller_link.h"
#include "game/topdown/kv_player_info.h"
#include "game/topdown/kv_top_down_char_controller.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "game/topdown/kv_top_down_links.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace game {

namespace {

// PickupWeapon names the weapon it makes with this prefix and the weapon's own WeaponName, so a
// WeaponName of "Rifle" gives an entity called "Player_Rifle".
constexpr const char* kWeaponPrefix = "Player_";

// Fills whichever text component the entity has, or both. A null entity is accepted, so a HUD
// counter that is not assigned costs nothing.
void setText(rs::Entity* e, const std::string& s) {
    if (!e) return;
    if (auto* t = e->getComponent<rs::Text>()) t->text = s;
    if (auto* t = e->getComponent<rs::TextMesh>()) t->text = s;
}

// A layer name the animator does not know gives a negative index and is skipped, so characters may
// lack some of the weapon layers.
void setLayerWeight(rs::Animator* a, const char* layer, float weight) {
    if (!a) return;
    const int i = a->layerIndex(layer);
    if (i >= 0) a->setLayerWeight(i, weight);
}

// Null when there is no controller or when it is of another kind; callers test the result before
// using it.
KvTopDownCharController* topDownController(const KvTopDownCharInventory& inv) {
    return dynamic_cast<KvTopDownCharController*>(inv.charController.get());
}

}  // namespace

// Gives null for an index outside the slots, an empty slot, or an entity without a KvWeapon. An
// index of -1 is therefore a valid way to hold nothing, and callers must test the result.
KvWeapon* KvTopDownCharInventory::activeWeapon() const {
    if (ActiveWeapon < 0 || static_cast<size_t>(ActiveWeapon) >= Weapon.size()) return nullptr;
    rs::Entity* w = Weapon[static_cast<size_t>(ActiveWeapon)].get();
    return w ? w->getComponent<KvWeapon>() : nullptr;
}

// ---- initial weapons ------------------------------------------------------------------------

void KvTopDownCharInventory::InstantiateWeapons() {
    rs::Engine& e = engine();
    // Weapons are matched by entity name and the first match in WeaponList wins. With two empty
    // slots and ActiveWeapon at 0, the first weapon fills slot 0 without a switch, and the second
    // fills slot 1 and becomes the active one.
    for (size_t i = 0; i < InitialWeapons.size(); ++i) {
        const rs::Entity* wanted = InitialWeapons[i].get();
        int found = -1;
        for (size_t j = 0; wanted && j < WeaponList.size(); ++j)
            if (const rs::Entity* entry = WeaponList[j].get(); entry && entry->name() == wanted->name()) {
                found = static_cast<int>(j);
                break;
            }
        if (found < 0) {
            // Taking no weapon is better than taking whichever the last index pointed at.
            e.log().warning("{}: initial weapon {} is not in the weapon list; skipped", entity().name(),
                            wanted ? wanted->name() : std::string("(none)"));
            continue;
        }
        PickupWeapon(found);
    }
    const std::string infoName = kPlayerInfoPrefix + std::to_string(playerNumber());
    // The saved counts are stored by slot index, so they can be applied only once the loop above
    // has filled the slots.
    if (controller() && e.find(infoName))
        for (size_t i = 0; i < Weapon.size(); ++i) LoadBulletsAndClipsState(static_cast<int>(i));
}

void KvTopDownCharInventory::LoadBulletsAndClipsState(int slot) {
    const KvPlayerInfo* info = KvPlayerInfo::player1.get();
    if (!info || slot < 0 || static_cast<size_t>(slot) >= Weapon.size()) return;
    const size_t i = static_cast<size_t>(slot);
    rs::Entity* w = Weapon[i].get();
    KvWeapon* kv = w ? w->getComponent<KvWeapon>() : nullptr;
    // A record shorter than the slots, or an empty slot stored as -1, leaves the weapon full.
    if (!kv || i >= info->weaponsAmmo.size() || i >= info->weaponsClips.size()) return;
    // One negative number is enough to skip both, so bullets and clips are either restored
    // together or left alone.
    if (info->weaponsAmmo[i] < 0 || info->weaponsClips[i] < 0) return;
    kv->ActualBullets = info->weaponsAmmo[i];
    kv->ActualClips = info->weaponsClips[i];
    kv->UpdateWeaponGUI();
}

// ---- taking, wiring and switching weapons ---------------------------------------------------

void KvTopDownCharInventory::PickupWeapon(int t) {
    rs::Engine& e = engine();
    rs::Entity* hand = WeaponR.get();
    // All refusals come before anything is created, so a bad index leaves the hand and the slots
    // as they were. The test for no slots also protects the clamp below, whose upper bound would
    // otherwise be -1.
    if (t < 0 || static_cast<size_t>(t) >= WeaponList.size() || !hand || Weapon.empty()) return;
    rs::Entity* proto = WeaponList[static_cast<size_t>(t)].get();
    if (!proto) return;
    // 1.
    rs::Entity& made =
        e.instantiate(*proto, hand->transform().position(), hand->transform().rotation(), hand);
    // Set after the weapon has been parented, because the quarter turn about x is relative to the
    // hand and not to the world.
    made.transform().setLocalRotation(rs::math::fromEuler({90, 0, 0}));
    if (const KvWeapon* kv = made.getComponent<KvWeapon>()) made.setName(kWeaponPrefix + kv->WeaponName);
    // The weapon's own collider is for when it lies on the floor: in the hand it would join the
    // character's body and catch on walls and ceilings.
    for (rs::Collider* c : made.getComponentsInChildren<rs::Collider>(true))
        if (!c->isTrigger()) c->setEnabled(false);
    // 2-3. The type goes with the slot the weapon fills, not with whichever slot was active.
    int slot = -1;
    // The first empty slot is taken, even when it lies beyond the active one.
    for (size_t i = 0; i < Weapon.size(); ++i)
        if (!Weapon[i]) {
            slot = static_cast<int>(i);
            break;
        }
    // The types run parallel to the slots, with -1 for a slot that has none, so the list must be
    // as long as Weapon before it is indexed.
    if (actualWeaponTypes.size() < Weapon.size()) actualWeaponTypes.resize(Weapon.size(), -1);
    if (slot >= 0) {
        Weapon[static_cast<size_t>(slot)] = &made;
        actualWeaponTypes[static_cast<size_t>(slot)] = t;
        // A weapon for another slot is hidden and then brought out by ChangeToWeapon, which puts
        // the rest away first. One that fills the active slot needs no switch and is wired by the
        // InitializeWeapons call at the end.
        if (slot != ActiveWeapon) {
            made.setActive(false);
            ChangeToWeapon(slot);
        }
    } else {
        // Every slot is full, so the new weapon replaces the active one. The clamp keeps the index
        // usable: with two slots, 5 becomes 1 and -1 becomes 0.
        const size_t a =
            static_cast<size_t>(std::clamp(ActiveWeapon, 0, static_cast<int>(Weapon.size()) - 1));
        if (rs::Entity* old = Weapon[a].get()) e.destroyImmediate(*old);
        Weapon[a] = &made;
        actualWeaponTypes[a] = t;
    }
    Armed = true;
    // 4.
    InitializeWeapons();
}

// Hands the character's target, team, HUD widgets and audio to the weapon in the active slot, so
// ActiveWeapon must be set before the call. The widgets are shared by all the weapons, which is
// why this runs again after each switch; repeating it for the same weapon writes the same
// references again.
void KvTopDownCharInventory::InitializeWeapons() {
    KvWeapon* kv = activeWeapon();
    if (!kv) return;
    rs::Entity& w = kv->entity();
    rs::Animator* a = charAnimator.get();
    // 1.
    w.setActive(true);
    if (rs::Entity* pic = HUDWeaponPicture.get())
        if (auto* image = pic->getComponent<rs::Image>()) image->sprite = kv->WeaponPicture;
    // 2.
    kv->ShootTarget = AimTarget;
    kv->Player = &entity();
    kv->team = team;
    // The timer takes the new weapon's own rate, so nothing is carried over from the one held
    // before.
    FireRateTimer = kv->FireRate;
    // 3.
    kv->HUDWeaponBullets = HUDWeaponBullets;
    kv->HUDWeaponBulletsBar = HUDWeaponBulletsBar;
    kv->HUDWeaponClips = HUDWeaponClips;
    kv->HUDquickRelaodMarker = quickReloadMarker;
    kv->HUDquickRelaodZone = quickReloadZone;
    // Copied to the character because EndReload tests this flag and not the weapon's.
    useQuickReload = kv->useQuickReload;
    kv->SetupQuickReload();
    // 4.
    if (useArmIK) {
        // A child named "ArmIK" marks where the left hand goes. The IK component is added to the
        // character the first time a weapon with such a child is wired, and reused from then on.
        rs::Transform* ik = w.transform().find("ArmIK");
        if (ik) {
            ArmIKTarget = &ik->entity();
            KvCharacterIK* c = getComponent<KvCharacterIK>();
            if (!c) c = entity().addComponent<KvCharacterIK>();
            CharacterIKController = c;
            c->leftHandTarget = ArmIKTarget;
            c->ikActive = true;
        } else if (KvCharacterIK* c = CharacterIKController.get()) {
            // Without this the left hand would keep reaching for the target of the previous
            // weapon.
            c->ikActive = false;
        }
    }
    // 5.
    if (rs::Entity* hand = WeaponR.get())
        if (auto* audio = hand->getComponent<rs::AudioSource>()) kv->Audio = audio;
    // 6.
    switch (kv->Type) {
        case KvWeapon::Pistol:
            setLayerWeight(a, "PistolLyr", 1);
            setLayerWeight(a, "PistolActions", 1);
            if (a) a->setBool("Armed", true);
            break;
        case KvWeapon::Rifle:
        case KvWeapon::Laser:
            setLayerWeight(a, "PistolLyr", 0);
            setLayerWeight(a, "PistolActions", 0);
            if (a) a->setBool("Armed", true);
            break;
        case KvWeapon::Melee:
            setLayerWeight(a, "PistolLyr", 0);
            setLayerWeight(a, "PistolActions", 0);
            if (a) a->setBool("Armed", false);
            break;
        default:
            break;
    }
    // 7.
    kv->UpdateWeaponGUI(HUDWeaponPicture.get());
}

void KvTopDownCharInventory::ChangeToWeapon(int s) {
    // The time is noted even when the change is then refused for a bad or empty slot.
    lastWeaponChange = static_cast<float>(engine().time().time());
    if (s < 0 || static_cast<size_t>(s) >= Weapon.size() || !Weapon[static_cast<size_t>(s)]) return;
    // Every weapon is put away, including the one about to be drawn, so exactly one is active
    // afterwards whatever the state was before.
    for (const rs::Ref<rs::Entity>& ref : Weapon)
        if (rs::Entity* w = ref.get()) {
            if (auto* kv = w->getComponent<KvWeapon>()) {
                kv->TurnOffLaser();
                // A reload left running on a holstered weapon would finish out of sight and
                // leave the character unable to shoot.
                if (kv->Reloading) kv->CancelReload();
            }
            w->setActive(false);
        }
    // Must come before InitializeWeapons, which finds its weapon through this index.
    ActiveWeapon = s;
    Weapon[static_cast<size_t>(s)]->setActive(true);
    InitializeWeapons();
    if (KvWeapon* kv = activeWeapon()) kv->UpdateWeaponGUI(HUDWeaponPicture.get());
}

void KvTopDownCharInventory::ChangeWeapon() {
    lastWeaponChange = static_cast<float>(engine().time().time());
    // The cycle covers the slots allowed to this player, but no more than exist: a limit of 3 with
    // two slots gives 2, so going on from slot 1 wraps to slot 0. A negative limit counts as 0 and
    // nothing changes.
    const int limit = std::min(std::max(0, playerWeaponLimit), static_cast<int>(Weapon.size()));
    if (limit == 0) return;
    int next = ActiveWeapon + 1;
    if (next >= limit) next = 0;
    // An empty next slot sends the cycle back to slot 0 without looking past the gap. If slot 0 is
    // empty too, or is already in hand, the current weapon stays.
    if (!Weapon[static_cast<size_t>(next)]) next = 0;
    if (!Weapon[static_cast<size_t>(next)] || next == ActiveWeapon) return;
    ChangeToWeapon(next);
}

// Draws or holsters the active weapon without changing slots. The animator flag and layers are set
// even when the slot is empty.
void KvTopDownCharInventory::EquipWeapon(bool armed) {
    rs::Animator* a = charAnimator.get();
    if (a) a->setBool("Armed", armed);
    KvWeapon* kv = activeWeapon();
    if (kv) {
        kv->entity().setActive(armed);
        kv->UpdateWeaponGUI(HUDWeaponPicture.get());
    }
    KvCharacterIK* ik = CharacterIKController.get();
    if (!armed) {
        // All weapon layers go to zero, so the base animation alone drives the arms while the
        // weapon is holstered.
        for (const char* l : {"PistolLyr", "PistolActions", "RifleActions", "PartialActions"})
            setLayerWeight(a, l, 0);
        if (ik) ik->setEnabled(false);
    } else {
        // Only pistols and rifles choose between these three layers; other types leave their
        // weights as they were.
        if (kv && kv->Type == KvWeapon::Pistol) {
            setLayerWeight(a, "PistolLyr", 1);
            setLayerWeight(a, "PistolActions", 1);
            setLayerWeight(a, "RifleActions", 0);
        } else if (kv && kv->Type == KvWeapon::Rifle) {
            setLayerWeight(a, "PistolLyr", 0);
            setLayerWeight(a, "PistolActions", 0);
            setLayerWeight(a, "RifleActions", 1);
        }
        setLayerWeight(a, "PartialActions", 1);
        if (ik) ik->setEnabled(true);
    }
    // The calls above switch the IK component itself on or off; this one sets its ikActive flag,
    // which also depends on the weapon's useIK.
    EnableArmIK(armed);
}

void KvTopDownCharInventory::EnableArmIK(bool active) {
    KvCharacterIK* ik = CharacterIKController.get();
    if (!ik || !useArmIK) return;
    const KvWeapon* kv = activeWeapon();
    // Asking for IK is not enough: without a weapon, or with one whose useIK is off, the result is
    // false even when active is true.
    ik->ikActive = kv && kv->useIK ? active : false;
}

// ---- reloading ------------------------------------------------------------------------------

void KvTopDownCharInventory::WeaponReload() {
    KvWeapon* kv = activeWeapon();
    // Refused when the magazine is full, a reload is already running or no clip is left. With 5 of
    // 12 bullets and one clip it goes ahead; with 12 of 12 it does not.
    if (!kv || kv->ActualBullets >= kv->Bullets || kv->Reloading || kv->ActualClips <= 0) return;
    kv->TurnOffLaser();
    kv->Reload();
    // Shooting stays blocked and the left hand stays free until EndReload undoes both.
    CanShoot = false;
    EnableArmIK(false);
    if (kv->useQuickReload) QuickReloadActive(true);
}

void KvTopDownCharInventory::EndReload() {
    CanShoot = true;
    if (rs::Animator* a = charAnimator.get()) a->setBool("Reloading", false);
    if (useQuickReload && quickReloadPanel && quickReloadMarker && quickReloadZone) QuickReloadActive(false);
    EnableArmIK(true);
}

void KvTopDownCharInventory::QuickReloadActive(bool active) {
    if (rs::Entity* panel = quickReloadPanel.get()) panel->setActive(active);
}

// ---- grenades and melee ---------------------------------------------------------------------

rs::Vec3 KvTopDownCharInventory::grenadeForce(float bulletSpeed) const {
    const rs::Transform& self = transform();
    // The throw scales with the distance to the aim target, reaching full strength at 20 units.
    // Without a target the distance is 0, and so is the force.
    const float distance =
        AimTarget ? glm::length(AimTarget->transform().position() - self.position()) : 0.0f;
    // With a bullet speed of 20, a target 10 units away and the character facing +z, this gives
    // (0, 2000, 500) * 0.5 = (0, 1000, 250).
    rs::Vec3 force = (self.forward() * bulletSpeed * 25.0f + rs::math::kUp * 2000.0f) * (distance / 20.0f);
    const float limit = ThrowGrenadeMaxForce * 17.0f;
    // Each axis is limited by itself, so a clamped throw also changes direction. A maximum of 50
    // gives a limit of 850 and cuts the 1000 upward in the example above to 850.
    // ThrowGrenadeMaxForce must not be negative, or the bounds would cross.
    for (int i = 0; i < 3; ++i) force[i] = std::clamp(force[i], -limit, limit);
    return force;
}

void KvTopDownCharInventory::ThrowG() {
    // Nothing to throw: no grenade left, or no grenade to make.
    rs::Entity* proto = grenadesPrefab.get();
    if (!proto || grenadesCount <= 0) return;
    rs::Transform& self = transform();
    // Without a left hand the grenade starts 1.2 units above the character's origin.
    const rs::Vec3 at = WeaponL ? WeaponL->transform().position() : self.position() + rs::Vec3(0, 1.2f, 0);
    rs::Entity& g = engine().instantiate(*proto, at, rs::math::lookRotation(self.forward()));
    KvBullet* bullet = g.getComponent<KvBullet>();
    if (bullet) bullet->team = team;
    if (auto* rb = g.getComponent<rs::Rigidbody>()) {
        // A grenade without a KvBullet has speed 0, so only the upward part of the force is left.
        rb->addForce(grenadeForce(bullet ? bullet->BulletSpeed : 0.0f), rs::ForceMode::Force);
        rb->addRelativeTorque(g.transform().forward() * 50.0f, rs::ForceMode::Impulse);
    }
    grenadesCount -= 1;
    setText(HUDGrenadesCount.get(), std::to_string(grenadesCount));
}

void KvTopDownCharInventory::EndThrow() {
    // While this flag is set, lateUpdate does not turn the arm towards the aim target.
    isThrowing = false;
    EnableArmIK(true);
}

void KvTopDownCharInventory::LoadGrenades(int quantity) {
    // Grenades above the maximum are lost: 3 held and 4 found with a maximum of 5 leaves 5.
    grenadesCount = std::min(grenadesCount + quantity, maxGrenades);
    setText(HUDGrenadesCount.get(), std::to_string(grenadesCount));
}

void KvTopDownCharInventory::MeleeEvent() {
    if (KvWeapon* kv = activeWeapon()) kv->AttackMelee();
}

void KvTopDownCharInventory::EndMelee() {
    // The end of a melee attack also ends any roll, so root motion and the rolling state do not
    // outlast the attack. With another kind of controller nothing happens.
    if (KvTopDownCharController* c = topDownController(*this)) {
        c->useRootMotion = false;
        c->Rolling = false;
        c->EndRoll();
    }
}

// ---- using and picking up -------------------------------------------------------------------

void KvTopDownCharInventory::onTriggerStay(rs::Collider& other) {
    rs::Entity& e = other.entity();
    if (e.compareTag(tags::Usable)) {
        // The first usable device found is kept until it is let go, so overlapping devices do not
        // take turns.
        if (UsableObject) return;
        // The device is found by its interface, whatever its class. One that is busy is not taken,
        // but as this runs for as long as the contact lasts, it is asked again and can be taken
        // once it is free.
        for (const auto& c : e.components())
            if (auto* device = dynamic_cast<KvUsableLink*>(c.get());
                device && !c->destroyed() && device->UsableNow()) {
                UsableObject = &e;
                return;
            }
        return;
    }
    if (e.compareTag(tags::Pickup) && !PickupObj) PickupObj = &e;
}

void KvTopDownCharInventory::onTriggerExit(rs::Collider& other) {
    rs::Entity& e = other.entity();
    if (e.compareTag(tags::Usable)) {
        // Only the held device's leaving lets go of it: another device passing by must not.
        if (UsableObject.get() != &e) return;
        UsableObject = nullptr;
        if (rs::Entity* hint = HUDUseHelper.get()) hint->setActive(false);
        return;
    }
    if (e.compareTag(tags::Pickup) && PickupObj.get() == &e) PickupObj = nullptr;
}

void KvTopDownCharInventory::StartUsingGeneric(const std::string& trigger) {
    KvCharControllerLink* link = controller();
    auto* c = topDownController(*this);
    Aiming = false;
    UsingObject = true;
    useTimer_ = 0;
    // A pick-up has no device even if one is in reach. The flag below remembers whether there was
    // one, so lateUpdate can tell a device that vanished from a use that never had any.
    useDevice_ = trigger == "Pickup" ? nullptr : UsableObject;
    usingDevice_ = static_cast<bool>(useDevice_);
    // The character stands still until StopUse or EndPickup gives movement back.
    if (c) c->m_CanMove = false;
    (void)link;
    if (rs::Animator* a = charAnimator.get(); a && !trigger.empty()) a->setTrigger(trigger);
    if (KvWeapon* kv = activeWeapon()) kv->TurnOffLaser();
    EnableArmIK(false);
}

// Ends a use from any state: the device is forgotten, movement and arm IK return, and the animator
// is told to leave the use clip. lateUpdate also calls it to cancel a use.
void KvTopDownCharInventory::StopUse() {
    useDevice_ = nullptr;
    usingDevice_ = false;
    if (auto* c = topDownController(*this)) c->m_CanMove = true;
    if (rs::Animator* a = charAnimator.get()) a->setTrigger("StopUse");
    UsingObject = false;
    useTimer_ = 0;
    EnableArmIK(true);
}

// Resets the same state as StopUse but sends no animator trigger.
void KvTopDownCharInventory::EndPickup() {
    useDevice_ = nullptr;
    usingDevice_ = false;
    if (auto* c = topDownController(*this)) c->m_CanMove = true;
    UsingObject = false;
    useTimer_ = 0;
    EnableArmIK(true);
}

void KvTopDownCharInventory::PickupItem() {
    rs::Entity* pickup = PickupObj.get();
    if (!pickup) return;
    rs::Transform& self = transform();
    rs::Vec3 to = pickup->transform().position() - self.position();
    // Dropping the height keeps the character upright, turning only about the vertical axis.
    to.y = 0;
    // Standing right on the pickup leaves no direction to normalize, so the character keeps its
    // facing.
    if (glm::length(to) > 1e-4f) self.setRotation(rs::math::lookRotation(glm::normalize(to)));
    // The message carries the active slot index. PickupObj is not cleared here; it goes when the
    // pickup leaves the trigger or is switched off.
    pickup->sendMessage(msg::PickupObjectNow, ActiveWeapon);
}

void KvTopDownCharInventory::PickupKey(int key) {
    // Keys are counted, so several of one kind add up. A number outside 0 to 3 changes nothing.
    switch (key) {
        case 0:
            ++BlueKeys;
            break;
        case 1:
            ++YellowKeys;
            break;
        case 2:
            ++RedKeys;
            break;
        case 3:
            ++FullKeys;
            break;
        default:
            break;
    }
}

// ---- compass --------------------------------------------------------------------------------

void KvTopDownCharInventory::ActivateCompass(rs::Entity* target) {
    // A null target leaves a running compass on its present target.
    if (!target) return;
    engine().log().info("Compass activated {}", target->name());
    if (rs::Entity* c = Compass.get()) c->setActive(true);
    CompassActive = true;
    CompassTarget = target;
}

void KvTopDownCharInventory::DeactivateCompass() {}

void KvTopDownCharInventory::TestAssignTarget() {
    // Looks the target up by a fixed name and does nothing when the scene has no such entity.
    if (rs::Entity* e = engine().find("PickupExample_RocketLauncher")) ActivateCompass(e);
}

void KvTopDownCharInventory::lateUpdate() {
    const float dt = engine().time().deltaTime();
    // A use or a pick-up whose closing event never comes (a clip without it, a device gone in
    // the middle) must not freeze the character for good.
    if (UsingObject) {
        useTimer_ += dt;
        rs::Entity* device = useDevice_.get();
        // An empty reference alone proves nothing, as a pick-up has none either; it means a lost
        // device only if the use began with one.
        const bool deviceGone = useDevice_.get() == nullptr && usingDevice_;
        if (useTimer_ > kUseTimeout) {
            engine().log().warning("{}: a use got no end in {} s; cancelled", entity().name(), kUseTimeout);
            StopUse();
        } else if (isDead || deviceGone || (device && !device->activeInHierarchy())) {
            // The device went away in the middle of the use, or the user died: the use is over.
            StopUse();
        }
    }
    // A held device or pickup switched off leaves no trigger report: let go of it here, or it
    // would keep every other device out of reach.
    if (rs::Entity* u = UsableObject.get(); u && !u->activeInHierarchy()) UsableObject = nullptr;
    if (rs::Entity* p = PickupObj.get(); p && !p->activeInHierarchy()) PickupObj = nullptr;
    // Comes after the checks above so that a dead character still has its use ended and its
    // references released.
    if (isDead) return;
    // Compass.
    if (CompassActive)
        if (rs::Entity* target = CompassTarget.get()) {
            rs::Entity* compass = Compass.get();
            const rs::Vec3 at = target->transform().position();
            // Looking at a point in the same place has no direction, so the compass then keeps its
            // rotation.
            if (compass && glm::length(at - compass->transform().position()) > 1e-4f)
                compass->transform().lookAt(at);
            const float d = glm::length(at - transform().position());
            // The distance is rounded to the nearest whole number: 7.6 shows as "8 Mts".
            if (rs::TextMesh* t = CompassDistance.get())
                t->text = std::to_string(static_cast<long long>(std::lround(d))) + " Mts";
            // Within 2 units the target counts as reached and is dropped. CompassActive stays set
            // and the last distance stays on display until a new target is given.
            if (d <= 2) CompassTarget = nullptr;
        }
    // Aiming arm.
    const KvWeapon* kv = activeWeapon();
    const auto* c = topDownController(*this);
    // The arm follows the aim target only when no other action needs it: reloading, throwing,
    // rolling, jumping and sprinting keep their own pose. It is the hand's parent that turns, and
    // the hand and weapon move with it.
    if (aimingIK && Aiming && kv && !kv->Reloading && !isThrowing &&
        !(c && (c->Rolling || c->Jumping || c->Sprinting)))
        if (rs::Entity* hand = WeaponR.get())
            if (rs::Transform* arm = hand->transform().parent(); arm && AimTarget)
                arm->lookAt(AimTarget->transform().position(), rs::math::kUp);
}

}  // namespace game
