// KvTopDownCharInventory: the type table, the first-frame set-up, the HUD, health, hits,
// temperature and death. The weapon and item operations that the set-up and the death reach are
// at the end of this file.
#include "game/topdown/kv_top_down_char_inventory.h"

#include <algorithm>
#include <cmath>

#include "game/common/approx.h"
#include "game/common/messages.h"
#include "game/common/random_ranges.h"
#include "game/common/tags.h"
#include "game/enemy/kv_blood_splatter.h"
#include "game/enemy/kv_character_ik.h"
#include "game/enemy/kv_character_ragdoll.h"
#include "game/enemy/kv_destroy_timer.h"
#include "game/kitweapons/kv_weapon.h"
#include "game/kitweapons/kv_weapon_list.h"
#include "game/level/game_manager.h"
#include "game/topdown/kv_char_controller_link.h"
#include "game/topdown/kv_player_settings.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace game {

// Binds string names to members and message ids to handler methods, so outside code can reach them
// without knowing the class. A handler's parameters must fit what the sender passes: BulletPos
// takes a position, ApplyDamage a whole number. mixedTemperature_ is left out of the table because
// it only caches the last temperature sent to the materials.
RS_COMPONENT(KvTopDownCharInventory, "KvTopDownCharInventory") {
    using I = KvTopDownCharInventory;
    t.field("characterName", &I::characterName);
    t.field("changeColorsInMultiplayer", &I::changeColorsInMultiplayer);
    t.field("Health", &I::Health);
    t.field("ActualHealth", &I::ActualHealth);
    t.field("oneShotHealth", &I::oneShotHealth);
    t.field("Stamina", &I::Stamina);
    t.field("StaminaRecoverSpeed", &I::StaminaRecoverSpeed);
    t.field("ActualStamina", &I::ActualStamina);
    t.field("StaminaRecoverLimit", &I::StaminaRecoverLimit);
    t.field("ActualStaminaRecover", &I::ActualStaminaRecover);
    t.field("UsingStamina", &I::UsingStamina);
    t.field("isDead", &I::isDead);
    t.field("DestroyOnDead", &I::DestroyOnDead);
    t.field("Damaged", &I::Damaged);
    t.field("DamagedTimer", &I::DamagedTimer);
    t.field("NoiseTrigger", &I::NoiseTrigger);
    t.field("actualNoise", &I::actualNoise);
    t.field("noiseDecaySpeed", &I::noiseDecaySpeed);
    t.field("enemyTeam", &I::enemyTeam);
    t.field("useTemperature", &I::useTemperature);
    t.field("temperature", &I::temperature);
    t.field("temperatureThreshold", &I::temperatureThreshold);
    t.field("temperatureDamage", &I::temperatureDamage);
    t.field("onFireSpeedFactor", &I::onFireSpeedFactor);
    t.field("tempTimer", &I::tempTimer);
    t.field("alwaysAim", &I::alwaysAim);
    t.field("playerWeaponLimit", &I::playerWeaponLimit);
    t.field("InitialWeapons", &I::InitialWeapons);
    t.field("lastWeaponChange", &I::lastWeaponChange);
    t.field("Armed", &I::Armed);
    t.field("Weapon", &I::Weapon);
    t.field("actualWeaponTypes", &I::actualWeaponTypes);
    t.field("ActiveWeapon", &I::ActiveWeapon);
    t.field("CanShoot", &I::CanShoot);
    t.field("WeaponListObject", &I::WeaponListObject);
    t.field("WeaponList", &I::WeaponList);
    t.field("WeaponR", &I::WeaponR);
    t.field("WeaponL", &I::WeaponL);
    t.field("aimingIK", &I::aimingIK);
    t.field("useArmIK", &I::useArmIK);
    t.field("team", &I::team);
    t.field("ThrowGrenadeMaxForce", &I::ThrowGrenadeMaxForce);
    t.field("grenadesPrefab", &I::grenadesPrefab);
    t.field("maxGrenades", &I::maxGrenades);
    t.field("grenadesCount", &I::grenadesCount);
    t.field("isThrowing", &I::isThrowing);
    t.field("Aiming", &I::Aiming);
    t.field("FireRateTimer", &I::FireRateTimer);
    t.field("LastFireTimer", &I::LastFireTimer);
    t.field("AimTarget", &I::AimTarget);
    t.field("DamageFX", &I::DamageFX);
    t.field("LastHitPos", &I::LastHitPos);
    t.field("MeshRenderers", &I::MeshRenderers);
    t.field("BurnAndFrozenVFXParent", &I::BurnAndFrozenVFXParent);
    t.field("frozenVFX", &I::frozenVFX);
    t.field("actualFrozenVFX", &I::actualFrozenVFX);
    t.field("burningVFX", &I::burningVFX);
    t.field("actualBurningVFX", &I::actualBurningVFX);
    t.field("damageSplatVFX", &I::damageSplatVFX);
    t.field("actualSplatVFX", &I::actualSplatVFX);
    t.field("deathVFX", &I::deathVFX);
    t.field("actualDeathVFX", &I::actualDeathVFX);
    t.field("useExplosiveDeath", &I::useExplosiveDeath);
    t.field("explosiveDeath", &I::explosiveDeath);
    t.field("damageThreshold", &I::damageThreshold);
    t.field("explosiveDeathVFX", &I::explosiveDeathVFX);
    t.field("actualExplosiveDeathVFX", &I::actualExplosiveDeathVFX);
    t.field("useRagdollDeath", &I::useRagdollDeath);
    t.field("ragdollForceFactor", &I::ragdollForceFactor);
    t.field("FootStepsRate", &I::FootStepsRate);
    t.field("GeneralFootStepsVolume", &I::GeneralFootStepsVolume);
    t.field("Footsteps", &I::Footsteps);
    t.field("LastFootStepTime", &I::LastFootStepTime);
    t.field("Audio", &I::Audio);
    t.field("UseAngle", &I::UseAngle);
    t.field("UsableObject", &I::UsableObject);
    t.field("UsingObject", &I::UsingObject);
    t.field("PickupObj", &I::PickupObj);
    t.field("BlueKeys", &I::BlueKeys);
    t.field("RedKeys", &I::RedKeys);
    t.field("YellowKeys", &I::YellowKeys);
    t.field("FullKeys", &I::FullKeys);
    t.field("Compass", &I::Compass);
    t.field("CompassDistance", &I::CompassDistance);
    t.field("CompassActive", &I::CompassActive);
    t.field("CompassTarget", &I::CompassTarget);
    t.field("HUDHealthBar", &I::HUDHealthBar);
    t.field("HUDStaminaBar", &I::HUDStaminaBar);
    t.field("HUDDamageFullScreen", &I::HUDDamageFullScreen);
    t.field("HUDDamage", &I::HUDDamage);
    t.field("HUDWeaponPicture", &I::HUDWeaponPicture);
    t.field("HUDWeaponBullets", &I::HUDWeaponBullets);
    t.field("HUDWeaponBulletsBar", &I::HUDWeaponBulletsBar);
    t.field("HUDWeaponClips", &I::HUDWeaponClips);
    t.field("HUDUseHelper", &I::HUDUseHelper);
    t.field("HUDColorBar", &I::HUDColorBar);
    t.field("HUDGrenadesIcon", &I::HUDGrenadesIcon);
    t.field("HUDGrenadesCount", &I::HUDGrenadesCount);
    t.field("quickReloadPanel", &I::quickReloadPanel);
    t.field("quickReloadMarker", &I::quickReloadMarker);
    t.field("quickReloadZone", &I::quickReloadZone);
    t.field("useQuickReload", &I::useQuickReload);
    t.field("multiplayerHUDOffset", &I::multiplayerHUDOffset);
    t.field("splitScreen", &I::splitScreen);
    t.field("totalPlayers", &I::totalPlayers);
    t.field("screenSlot", &I::screenSlot);
    t.field("splitOff", &I::splitOff);
    t.field("splitMargins", &I::splitMargins);
    t.field("splitScaleFactor", &I::splitScaleFactor);
    t.field("charController", &I::charController);
    t.field("charAnimator", &I::charAnimator);
    t.field("Canvases", &I::Canvases);
    t.field("ArmIKTarget", &I::ArmIKTarget);
    t.field("CharacterIKController", &I::CharacterIKController);
    // A hit is spread over several messages. PlayerTeam and BulletPos only store who attacked and
    // where, and the damage handlers read those values, so both have to arrive before the damage
    // that may kill.
    t.message(msg::ApplyDamage, &I::ApplyDamage);
    t.message(msg::ApplyDamageNoVFX, &I::ApplyDamageNoVFX);
    t.message(msg::ApplyTempMod, &I::ApplyTempMod);
    t.message(msg::PlayerTeam, &I::PlayerTeam);
    t.message(msg::BulletPos, &I::BulletPos);
    t.message(msg::SetNewSpeed, &I::SetNewSpeed);
    t.message(msg::MakeNoise, &I::MakeNoise);
    t.message(msg::SetHealth, &I::SetHealth);
    t.message(msg::QuickReloadActive, &I::QuickReloadActive);
    t.message(msg::EndReload, &I::EndReload);
    t.message(msg::LoadGrenades, &I::LoadGrenades);
    t.message(msg::StopUse, &I::StopUse);
    t.message(msg::PickupKey, &I::PickupKey);
    t.message(msg::PickupWeapon, &I::PickupWeapon);
    // Animation events.
    t.message(msg::FootStep, &I::FootStep);
    // Unlike the other sound event, FootStep, this one carries its clip as a string argument from
    // the animation.
    t.message(msg::RollSound, &I::RollSound);
    t.message(msg::SpawnTeleportFX, &I::SpawnTeleportFX);
    t.message(msg::ThrowG, &I::ThrowG);
    t.message(msg::EndThrow, &I::EndThrow);
    t.message(msg::MeleeEvent, &I::MeleeEvent);
    t.message(msg::EndMelee, &I::EndMelee);
    t.message(msg::EndPickup, &I::EndPickup);
}

namespace {

// Turns the transform about the vertical only: the point is first brought to the transform's own
// height, so a hit from above or below cannot tilt it. A point straight above, below or on the
// transform leaves no direction to look in, so the rotation is kept.
void faceOnGround(rs::Transform& t, rs::Vec3 point) {
    const rs::Vec3 from = t.position();
    point.y = from.y;
    if (glm::length(point - from) > 1e-5f) t.lookAt(point);
}

// Seconds a detached splatter stays when none of its effects says how long its decals live.
constexpr float kSplatterMinLife = 5;
// The death effect lies this far above the floor the character died on.
constexpr float kDeathVFXHeight = 0.05f;

}  // namespace

// ---- controller ----------------------------------------------------------------------------

KvCharControllerLink* KvTopDownCharInventory::controller() const {
    // The reference is held as a plain component and cast sideways to the link interface on each
    // call. The result is null when there is no controller or when the component does not
    // implement the link, so callers have to check it.
    return dynamic_cast<KvCharControllerLink*>(charController.get());
}

// Numbers start at 1. A character without a controller link counts as player 1, which also gives
// it the first player's HUD place.
int KvTopDownCharInventory::playerNumber() const {
    const KvCharControllerLink* c = controller();
    return c ? c->PlayerNumber() : 1;
}

// ---- set-up --------------------------------------------------------------------------------

rs::Entity& KvTopDownCharInventory::bloodParent() {
    // Found by name on each call and made on first need, so characters in one scene share a single
    // parent for their death effects.
    rs::Engine& e = engine();
    if (rs::Entity* found = e.find(kVFXBloodParent)) return *found;
    return e.createEntity(kVFXBloodParent);
}

// Runs the set-up in an order that later steps rely on. The full-health defaults come before the
// player record, which overwrites them; the record comes before the weapons, because it replaces
// InitialWeapons; and the controller is found before the record and the HUD, which both need the
// player number.
void KvTopDownCharInventory::start() {
    rs::Engine& e = engine();
    rs::Transform& self = transform();
    // 1.
    const size_t slots = static_cast<size_t>(std::max(0, playerWeaponLimit));
    // A negative limit gives no slots. The two lists stay the same length and share their index. A
    // type of 0 does not mark an empty slot, since 0 is also a valid index into the weapon list;
    // the null entity in Weapon does.
    Weapon.assign(slots, rs::Ref<rs::Entity>());
    actualWeaponTypes.assign(slots, 0);
    // Without a list object the WeaponList set on the component itself stays in use.
    // LoadPlayerInfo chooses between the two in the same way, so stored type numbers index the
    // same list.
    if (const KvWeaponList* list = WeaponListObject.get()) WeaponList = list->weapons;
    ActualHealth = Health;
    ActualStamina = Stamina;
    ActualStaminaRecover = StaminaRecoverLimit;
    // 2. The controller is whatever component on this entity speaks for one.
    Audio = getComponent<rs::AudioSource>();
    // May be null, so later uses check it.
    charAnimator = getComponent<rs::Animator>();
    // Cleared first so that a reference set beforehand does not survive on an entity that has no
    // link. After this, controller() gives null there and the steps that need a link are skipped.
    charController = nullptr;
    if (auto* link = entity().getComponent<KvCharControllerLink>())
        charController = dynamic_cast<rs::Component*>(link);
    if (rs::Entity* bar = HUDHealthBar.get()) bar->transform().setLocalScale(rs::Vec3(1));
    // 3.
    CreateNoiseTrigger();
    // 4. Only a top-down player has a player record.
    KvCharControllerLink* link = controller();
    // CreatePlayerInfo builds the record's entity name from the same prefix and number, for
    // example the prefix followed by 1 for the first player. The two have to stay in step or the
    // record is not found again.
    const std::string infoName = kPlayerInfoPrefix + std::to_string(playerNumber());
    // False as well when there is no link, so such a character neither loads nor creates a record.
    const bool single = link && link->SinglePlayerMode();
    // Looked up once and kept until the last step, where it decides whether a new record has to be
    // made.
    const bool infoFound = link && e.find(infoName) != nullptr;
    if (infoFound && single) {
        e.log().info("Player Info already Found");
        // Replaces Health and ActualHealth along with the weapons and grenades. The bar was set to
        // full a few lines above, so SetHealth is called with the loaded value to redraw it: 40 of
        // 100 gives a scale of 0.4.
        link->LoadPlayerInfo();
        SetHealth(ActualHealth);
    }
    // 5.
    Armed = !InitialWeapons.empty();
    // Comes after the record, so the weapons carried over from the last level are made instead of
    // the ones set on the component.
    if (Armed) InstantiateWeapons();
    // 6. The character's own HUD canvases leave it so they stop turning with it. Only its own:
    // a level's HUD or another player's must stay where it is.
    Canvases.clear();
    // The canvases are gathered first and detached in a second loop, because detaching one during
    // the walk would change the child list being walked. The search does not go below a canvas it
    // has found, so a nested canvas leaves together with its outer one.
    std::vector<rs::Entity*> own;
    auto collect = [&](auto&& self_, rs::Entity& at) -> void {
        for (rs::Transform* child : at.transform().children()) {
            rs::Entity& ce = child->entity();
            if (ce.compareTag(tags::Canvas))
                own.push_back(&ce);
            else
                self_(self_, ce);
        }
    };
    collect(collect, entity());
    for (rs::Entity* c : own) {
        // Remembered because the parent chain no longer leads from a detached canvas to the
        // character; inOwnHud uses this list to recognise it.
        Canvases.emplace_back(c);
        c->transform().setParent(nullptr, true);
    }
    // 7.
    if (alwaysAim) {
        // Sets the flag and the animator parameter together, so the pose agrees with the aiming
        // state from the start.
        Aiming = true;
        if (rs::Animator* a = charAnimator.get()) a->setBool("Aiming", true);
    }
    // 8-9.
    InitializeHUD();
    // Die looks for this component when it applies the ragdoll push, so a character set up without
    // one gets it here.
    if (!getComponent<KvCharacterRagdoll>()) entity().addComponent<KvCharacterRagdoll>();
    // 10.
    auto prepare = [&](const rs::Ref<rs::Entity>& fx, rs::Ref<rs::Entity>& out) {
        // The death effects are made ahead of time, hidden, and kept under the shared blood parent
        // instead of the character. That lets them outlive the character's entity; Die only has to
        // move and activate them. With no template the output reference is not touched.
        rs::Entity* proto = fx.get();
        if (!proto) return;
        rs::Entity& made = e.instantiate(*proto, self.position(), self.rotation());
        made.setActive(false);
        made.transform().setParent(&bloodParent().transform(), true);
        out = &made;
    };
    // Made only when the option is on. Without this body Die cannot take its explosive branch,
    // even if a strong hit has set explosiveDeath.
    if (useExplosiveDeath) prepare(explosiveDeathVFX, actualExplosiveDeathVFX);
    prepare(deathVFX, actualDeathVFX);
    // 11.
    if (rs::Entity* proto = damageSplatVFX.get()) {
        // The splatter rides on the character and is turned towards the hit each time it is used,
        // so its starting rotation does not matter. It has to be detached before death, or it
        // would go when the character's entity is destroyed.
        rs::Entity& splat = e.instantiate(*proto, self.position(), rs::math::kIdentity);
        splat.transform().setParent(&self, true);
        actualSplatVFX = splat.getComponent<KvBloodSplatter>();
    }
    // 12. Shown or hidden by the temperature update from the first frame on.
    auto attach = [&](const rs::Ref<rs::Entity>& fx, rs::Ref<rs::Entity>& out) {
        // Parents the effect to the character first, then moves it under BurnAndFrozenVFXParent if
        // there is one, so the character is the fallback. The effect is left as instantiated, not
        // hidden here.
        rs::Entity* proto = fx.get();
        if (!proto) return;
        rs::Entity& made = e.instantiate(*proto, self.position(), self.rotation());
        made.transform().setParent(&self, true);
        if (rs::Entity* parent = BurnAndFrozenVFXParent.get())
            made.transform().setParent(&parent->transform(), true);
        out = &made;
    };
    attach(frozenVFX, actualFrozenVFX);
    attach(burningVFX, actualBurningVFX);
    // 13.
    if (useQuickReload && quickReloadPanel && quickReloadMarker && quickReloadZone) QuickReloadActive(false);
    // 14-16.
    AIUpdatePlayerCount();
    // Written after the record was loaded, so the text shows the grenades carried over and not the
    // component's starting count.
    if (rs::Entity* count = HUDGrenadesCount.get())
        if (auto* text = count->getComponent<rs::Text>()) text->text = std::to_string(grenadesCount);
    // Has to follow the record load, which would otherwise overwrite the single health point. It
    // also precedes the creation of a new record, which therefore stores an ActualHealth of 1.
    if (oneShotHealth) ApplyOneShotHealth();
    // 17.
    if (link && !infoFound && single) link->CreatePlayerInfo();
}

void KvTopDownCharInventory::CreateNoiseTrigger() {
    // The sphere is a child of the character and so follows it. The world position is set last and
    // wins: one unit straight up from the character's origin, whatever its rotation or scale.
    rs::Entity& n = engine().createEntity(kNoiseTriggerName, &entity());
    n.transform().setLocalPosition(rs::Vec3(0));
    n.transform().setPosition(transform().position() + rs::Vec3(0, 1, 0));
    n.setTag(tags::Noise);
    auto* sphere = n.addComponent<rs::SphereCollider>();
    sphere->setTrigger(true);
    NoiseTrigger = sphere;
}

void KvTopDownCharInventory::AIUpdatePlayerCount() {
    // Reaches the entities that carry the Enemy tag at the moment of the call. It is sent at
    // set-up and again during death.
    rs::Engine& e = engine();
    e.sendMessageToAll(e.findAllWithTag(tags::Enemy), msg::FindPlayers);
}

void KvTopDownCharInventory::ApplyOneShotHealth() {
    // Health, the maximum, keeps its value; only the current health drops to 1, so any hit of 1 or
    // more kills. The bar's parent is hidden because a bar has nothing to show with one point.
    ActualHealth = 1;
    if (rs::Entity* bar = HUDHealthBar.get())
        if (rs::Transform* parent = bar->transform().parent()) parent->entity().setActive(false);
}

void KvTopDownCharInventory::SetSplitScreen(bool active, int players, int slot) {
    // Only stores the values. InitializeHUD reads them during start, so they have to be set before
    // that for the layout to follow them. The slot counts from 0, and a negative one means that
    // the player number decides the place.
    splitScreen = active;
    totalPlayers = players;
    screenSlot = slot;
}

// Returns false and leaves the output untouched when the scheme is switched off, unknown, or has
// no colour at this index, so the caller can keep what it has. The index counts from 0 and is
// ignored by the single-player scheme.
bool KvTopDownCharInventory::SchemeColor(int scheme, int index, const KvPlayerSettings& settings,
                                         rs::Color& out) {
    auto pick = [&](const std::vector<rs::Color>& list) {
        if (index < 0 || static_cast<size_t>(index) >= list.size()) return false;
        out = list[static_cast<size_t>(index)];
        return true;
    };
    switch (scheme) {
        case SinglePlayerColors:
            if (!settings.useSinglePlayerColor) return false;
            out = settings.singlePlayerColor;
            return true;
        case PerPlayerColors:
            return pick(settings.playerColor);
        case CoopColors:
            return settings.useCoopPlayerColor && pick(settings.coopPlayerColor);
        case TeamColors:
            return pick(settings.teamColor);
        default:
            return false;
    }
}

void KvTopDownCharInventory::SetPlayerColors(int scheme, int index, const KvPlayerSettings* settings) {
    // Filled by SchemeColor in the condition below, which runs last, after the settings pointer
    // has been checked; the loop is reached only when a colour was found.
    rs::Color c;
    if (!changeColorsInMultiplayer || !settings || !SchemeColor(scheme, index, *settings, c)) return;
    for (const rs::Ref<rs::Renderer>& ref : MeshRenderers) {
        rs::Renderer* r = ref.get();
        if (!r) continue;
        // The colour goes to the mask of a shader that has one; the engine's own shaders have no
        // mask, so there it is the mesh's colour, or the recolouring would not show.
        if (r->drawnMaterial().hasProperty("_MaskedColorA"))
            r->material().setColor("_MaskedColorA", c);
        else
            r->material().setColorMain(c);
    }
}

// ---- HUD -----------------------------------------------------------------------------------

void KvTopDownCharInventory::setOverlayAlpha(float alpha) {
    // Replaces the image's tint with white at the given alpha. A missing overlay or image is
    // skipped.
    if (rs::Entity* overlay = HUDDamageFullScreen.get())
        if (auto* image = overlay->getComponent<rs::Image>()) image->color = {1, 1, 1, alpha};
}

namespace {
// HUD panels are UI rects: the layout places them by their anchored position and ignores the
// transform's own position, so a rect is moved there (other transforms move as they are).
rs::Vec3 hudPosition(rs::Transform& t) {
    // A rect has just two coordinates here, so z comes back as 0.
    if (auto* rect = t.entity().getComponent<rs::RectTransform>())
        return {rect->anchoredPosition.x, rect->anchoredPosition.y, 0};
    return t.localPosition();
}
void setHudPosition(rs::Transform& t, rs::Vec3 p) {
    if (auto* rect = t.entity().getComponent<rs::RectTransform>())
        rect->anchoredPosition = {p.x, p.y};
    else
        t.setLocalPosition(p);
}
}  // namespace

// Places the weapon panel and the damage overlay for this player's part of the screen, then
// colours the HUD bar. The new places and scales are worked out from the current ones, so a second
// run would shift and scale the panel again.
void KvTopDownCharInventory::InitializeHUD() {
    setOverlayAlpha(0);
    const int n = playerNumber();
    // The overlay has already been cleared by now. Below 1 there is no place to compute, and the
    // colour index n - 1 would be negative.
    if (n < 1) return;
    // The panel's place follows the screen slot, its colour the player.
    const int place = screenSlot >= 0 ? screenSlot + 1 : n;
    KvCharControllerLink* link = controller();
    // The panel is the parent of the bullets bar. Without a bar or a parent both layout branches
    // are skipped, but the colour bar further down is still handled.
    rs::Entity* bar = HUDWeaponBulletsBar.get();
    rs::Transform* panel = bar ? bar->transform().parent() : nullptr;
    if (panel && !splitScreen) {
        // On a shared screen the panels stand side by side, one offset apart. With an offset of
        // 200, place 1 stays where it is and place 3 moves 400 along x.
        const rs::Vec3 p = hudPosition(*panel);
        setHudPosition(*panel, {p.x + multiplayerHUDOffset * static_cast<float>(place - 1), p.y, 0});
    } else if (panel) {
        panel->setLocalScale(panel->localScale() * splitScaleFactor);
        const rs::Vec3 p = hudPosition(*panel);
        // X and Y are the panel's own place less the margins, and W and H are the distances
        // between neighbouring screen parts. The layouts below are written in these four values.
        const float X = p.x - splitMargins.x, Y = p.y - splitMargins.y, W = splitOff.x, H = splitOff.y;
        rs::Transform* overlay = HUDDamageFullScreen ? &HUDDamageFullScreen->transform() : nullptr;
        // Scale and position of the overlay are read before anything is changed. The scale is
        // taken one percent larger, so a half share comes to 0.505 of the original.
        const rs::Vec3 S = overlay ? overlay->localScale() * 1.01f : rs::Vec3(1);
        const rs::Vec3 P = overlay ? hudPosition(*overlay) : rs::Vec3(0);
        struct Place {
            rs::Vec2 panel, scale, offset;
        };
        // Per player count and number: the weapon panel's place, the overlay's scale (as shares
        // of S) and the overlay's offset (in W and H).
        auto layout = [&](int players, int player, Place& out) {
            // Two players sit side by side. With W at 800, player 1's panel is at X and its
            // overlay moves by -400; player 2's panel is at X + 800 and its overlay moves by +400.
            // Both overlays keep full height and half the width.
            if (players == 2) {
                const float side = player == 1 ? -0.5f : 0.5f;
                out = {{player == 1 ? X : X + W, Y}, {0.5f, 1}, {side * W, 0}};
                return player == 1 || player == 2;
            }
            // Player 1 gets the upper middle, player 2 the lower left and player 3 the lower
            // right, each with an overlay of half the width and height.
            if (players == 3) {
                if (player == 1) out = {{X + W / 2, Y + H}, {0.5f, 0.5f}, {0, H / 2}};
                if (player == 2) out = {{X, Y}, {0.5f, 0.5f}, {-W / 2, -H / 2}};
                if (player == 3) out = {{X + W, Y}, {0.5f, 0.5f}, {W / 2, -H / 2}};
                return player >= 1 && player <= 3;
            }
            // Players 1 and 2 take the upper row and 3 and 4 the lower one, with the even numbers
            // on the right. Player 3 therefore gets the panel place X, Y and an overlay offset of
            // -W/2, -H/2. Any other number still fills the output but returns false, so it is not
            // used.
            if (players == 4) {
                const bool right = player == 2 || player == 4, top = player <= 2;
                out = {{right ? X + W : X, top ? Y + H : Y},
                       {0.5f, 0.5f},
                       {right ? W / 2 : -W / 2, top ? H / 2 : -H / 2}};
                return player >= 1 && player <= 4;
            }
            // For any other player count the panel keeps its position, though it has already been
            // scaled.
            return false;
        };
        Place at{};
        if (layout(totalPlayers, place, at)) {
            setHudPosition(*panel, {at.panel.x, at.panel.y, 0});
            if (overlay) {
                // Depth keeps its full scale; only width and height are shared out.
                overlay->setLocalScale({S.x * at.scale.x, S.y * at.scale.y, S.z});
                setHudPosition(*overlay, P + rs::Vec3(at.offset.x, at.offset.y, 0));
            }
            // Only the first on screen hears.
            if (place >= 2 && link)
                if (rs::Entity* cam = link->PlayerCamera())
                    if (auto* listener = cam->getComponentInChildren<rs::AudioListener>(true))
                        listener->setEnabled(false);
        }
    }
    // PlayerColor counts from 0, hence n - 1. When it has no colour for this player, the bar keeps
    // the one it already has.
    if (rs::Entity* colorBar = HUDColorBar.get(); colorBar && link) {
        rs::Color c;
        if (link->PlayerColor(n - 1, c))
            if (auto* image = colorBar->getComponent<rs::Image>()) image->color = c;
    }
}

bool KvTopDownCharInventory::inOwnHud(const rs::Entity& e) const {
    // Climbs from the entity itself to the root and stops at the character or at one of the
    // canvases detached in start. The second test is needed because those canvases are no longer
    // below the character.
    for (const rs::Transform* t = &e.transform(); t; t = t->parent()) {
        if (&t->entity() == &entity()) return true;
        for (const rs::Ref<rs::Entity>& c : Canvases)
            if (c.get() == &t->entity()) return true;
    }
    return false;
}

void KvTopDownCharInventory::DestroyHUD() {
    // The weapon is told to stop writing to the HUD before any of its elements are destroyed.
    // ActiveWeapon can lie outside the list, so it is checked before it is used as an index.
    if (ActiveWeapon >= 0 && static_cast<size_t>(ActiveWeapon) < Weapon.size())
        if (rs::Entity* w = Weapon[static_cast<size_t>(ActiveWeapon)].get())
            if (auto* kv = w->getComponent<KvWeapon>()) kv->updateHUD = false;
    // A HUD element's parents are removed only when they belong to this character's own HUD:
    // a helicopter level's overlay sits on the level's HUD, which outlives the player.
    if (rs::Entity* overlay = HUDDamageFullScreen.get())
        if (rs::Transform* parent = overlay->transform().parent(); parent && inOwnHud(parent->entity()))
            engine().destroy(parent->entity());
    // The picture sits one level deeper than the overlay, so here it is the grandparent that is
    // tested and destroyed.
    if (rs::Entity* picture = HUDWeaponPicture.get())
        if (rs::Transform* parent = picture->transform().parent())
            if (rs::Transform* grand = parent->parent(); grand && inOwnHud(grand->entity()))
                engine().destroy(grand->entity());
}

// ---- health and hits -----------------------------------------------------------------------

float KvTopDownCharInventory::healthBarScale(int health) const {
    // Empty only with nothing left: a last health point still shows as a sliver.
    if (health <= 0) return 0;
    // Avoids a division by zero when no maximum is set: a character with health left then shows a
    // full bar.
    if (Health <= 0) return 1;
    // With a maximum of 100, 50 gives 0.5, 5 is raised to 0.1, and 150 is cut to 1.
    return std::clamp(static_cast<float>(health) / static_cast<float>(Health), 0.1f, 1.0f);
}

void KvTopDownCharInventory::SetHealth(int health) {
    // The value is stored as it comes, so it can be negative or above the maximum; only the bar is
    // clamped. No death is triggered here: the damage methods check the result themselves.
    ActualHealth = health;
    if (rs::Entity* bar = HUDHealthBar.get()) bar->transform().setLocalScale({healthBarScale(health), 1, 1});
}

void KvTopDownCharInventory::PlayerTeam(int attackerTeam) {
    // A hit from the own side is told apart as the complement, which the game setup reads as a
    // self-kill.
    enemyTeam = attackerTeam == team ? ~attackerTeam : attackerTeam;
}

void KvTopDownCharInventory::BulletPos(rs::Vec3 position) {
    // The true height is kept: the ragdoll push and the death effect are placed from it on
    // whatever floor the character stands.
    LastHitPos = position;
}

// Frees the splatter from the dying character and gives it a limited life. It lasts as long as the
// longest particle lifetime but at least the minimum: lifetimes of 2 and 8 give 8, a single 2
// gives 5. An effect that brings its own destroy timer keeps it, which also makes a second call
// harmless.
void KvTopDownCharInventory::detachSplatter() {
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

void KvTopDownCharInventory::hit(int damage, bool withEffects) {
    // Once health is below 1 further hits are dropped, so a second bullet in the same frame cannot
    // start another death through here.
    if (ActualHealth < 1) return;
    // Health, the flash and the splatter are updated before the death check, so the killing hit
    // shows its effects too.
    SetHealth(ActualHealth - damage);
    Damaged = true;
    DamagedTimer = 1;
    if (withEffects)
        if (KvBloodSplatter* splat = actualSplatVFX.get()) {
            // Turned towards the hit before it is set off, using the position last stored by
            // BulletPos.
            faceOnGround(splat->transform(), LastHitPos);
            splat->Splat();
        }
    if (ActualHealth > 0) return;
    detachSplatter();
    // Compares this one hit with the threshold, not the damage taken so far. With a threshold of
    // 50, a hit of 60 on 10 health points sets the flag and a hit of 20 does not.
    if (damage >= damageThreshold) explosiveDeath = true;
    // A hit without effects is passed on as a temperature death, which skips the ragdoll push and
    // the normal death effect. The explosive branch does not depend on this argument.
    Die(!withEffects);
}

void KvTopDownCharInventory::ApplyDamage(int damage) {
    hit(damage, true);
}

void KvTopDownCharInventory::ApplyDamageNoVFX(int damage) {
    hit(damage, false);
}

void KvTopDownCharInventory::ApplyDamagePassive(int damage) {
    // Used for temperature damage: there is no flash, no splatter and no test against the
    // explosive threshold. Since isDead stops it, a body that keeps burning does not die again.
    if (isDead) return;
    SetHealth(ActualHealth - damage);
    if (ActualHealth > 0) return;
    detachSplatter();
    Die(true);
}

void KvTopDownCharInventory::SetNewSpeed(float factor) {
    // Does nothing for a character without a controller link.
    if (KvCharControllerLink* link = controller()) link->SetMoveSpeedSpecialModifier(factor);
}

void KvTopDownCharInventory::MakeNoise(float volume) {
    // Replaces the current noise instead of adding to it, so a quiet sound after a loud one lowers
    // the value. FootStep writes the same field.
    actualNoise = volume;
}

// ---- damage flash and temperature ------------------------------------------------------------

void KvTopDownCharInventory::setRendererFloat(const char* property, float value) {
    // Materials without the property are passed over, so a character can mix meshes whose shaders
    // support the effect with others that do not.
    for (const rs::Ref<rs::Renderer>& ref : MeshRenderers) {
        rs::Renderer* r = ref.get();
        if (!r || !r->drawnMaterial().hasProperty(property)) continue;
        r->material().setFloat(property, value);
    }
}

void KvTopDownCharInventory::update() {
    if (Damaged && !MeshRenderers.empty()) {
        // Each frame takes off a share of what is left, so the flash drops fast and then tails
        // off. At a frame time of 0.02 the share is 0.2, and the timer goes from 1 to 0.8 to 0.64.
        DamagedTimer = rs::math::lerp(DamagedTimer, 0, engine().time().deltaTime() * 10);
        // The fade only creeps closer to zero, so it is ended by hand once it is near enough. The
        // writes below still run in that frame and put an exact 0 into the materials and the
        // overlay.
        if (Approximately(DamagedTimer, 0)) {
            DamagedTimer = 0;
            Damaged = false;
        }
        setRendererFloat("_DamageFX", DamagedTimer);
        // The overlay is at most half opaque: a timer of 0.8 gives an alpha of 0.4.
        if (HUDDamageFullScreen) setOverlayAlpha(DamagedTimer * 0.5f);
    }
    // Nothing else runs the temperature: without this the effects made at set-up would show
    // for good and a burning character would never burn.
    ApplyTemperature();
}

void KvTopDownCharInventory::ApplyTempMod(float change) {
    temperature = ChangedTemperature(temperature, change, temperatureThreshold);
}

void KvTopDownCharInventory::ApplyTemperature() {
    // Damage comes in ticks, not every frame. It is applied before the visuals, which then follow
    // the temperature whether or not the tick killed the character.
    if (TemperatureTickDue(temperature, tempTimer, engine().time().deltaTime())) applyTemperatureDamage();
    // The materials are written only when the value differs from the last one sent, which spares
    // the loop over the renderers while the temperature stands still.
    if (mixedTemperature_ != temperature) {
        mixedTemperature_ = temperature;
        // A temperature of 1 is neutral, colder is below and hotter above. At 0.4 the frozen mix
        // is 0.6 and the burning mix 0; at 1.5 they are 0 and 0.5; from 2 upwards burning stays at
        // 1.
        setRendererFloat("_FrozenMix", rs::math::clamp01(1 - temperature));
        setRendererFloat("_BurningMix", rs::math::clamp01(temperature - 1));
    }
    // Compared with the present state first, so the effect is switched only when the temperature
    // crosses 1. At exactly 1 both effects are off.
    if (rs::Entity* fx = actualFrozenVFX.get(); fx && fx->activeSelf() != (temperature < 1))
        fx->setActive(temperature < 1);
    if (rs::Entity* fx = actualBurningVFX.get(); fx && fx->activeSelf() != (temperature > 1))
        fx->setActive(temperature > 1);
}

void KvTopDownCharInventory::applyTemperatureDamage() {
    // Near neutral a tick costs no health. Otherwise cold and heat cost the same amount per tick.
    if (!NearNeutralTemperature(temperature)) ApplyDamagePassive(temperatureDamage);
}

// ---- death ---------------------------------------------------------------------------------

void KvTopDownCharInventory::Die(bool temperatureDeath) {
    // Shuts the character down in a fixed order: mark it dead, switch off its parts, remove the
    // HUD, report the death, show the death effect, and only then destroy things. The link is
    // fetched once at the top and used until the effect is chosen, so the controller has to live
    // until the end.
    rs::Engine& e = engine();
    rs::Transform& self = transform();
    KvCharControllerLink* link = controller();
    // 1.
    EnableArmIK(false);
    // Set before any message goes out, so passive damage arriving during the rest of the death is
    // refused.
    isDead = true;
    if (link) link->SetDead();
    // 2.
    if (ActiveWeapon >= 0 && static_cast<size_t>(ActiveWeapon) < Weapon.size())
        if (rs::Entity* w = Weapon[static_cast<size_t>(ActiveWeapon)].get())
            if (auto* kv = w->getComponent<KvWeapon>()) kv->TurnOffLaser();
    // 3.
    if (auto* rb = getComponent<rs::Rigidbody>()) rb->setKinematic(true);
    // Switched off at once; the component itself is destroyed near the end.
    if (auto* c = getComponent<rs::Collider>()) c->setEnabled(false);
    // Cleared before the enemies are told to look for players again below, so a search by tag no
    // longer finds this character.
    entity().setTag(tags::Untagged);
    if (link)
        if (rs::Renderer* ring = link->SelectionRing()) ring->setEnabled(false);
    // 4.
    DestroyHUD();
    // 5. Away from the hit, toward the chest.
    if (useRagdollDeath && !temperatureDeath)
        if (auto* ragdoll = getComponent<KvCharacterRagdoll>()) {
            // Runs from the hit to a point 1.5 above the character's origin. For a character at
            // the origin hit at (1, 1.5, 0) this is (-1, 0, 0), a push straight away from the hit.
            const rs::Vec3 away = self.position() + rs::Vec3(0, 1.5f, 0) - LastHitPos;
            const float len = glm::length(away);
            // If the hit lies on that point there is no direction, and dividing by the length
            // would give invalid numbers, so the push becomes zero.
            const rs::Vec3 dir = len > 1e-5f ? away / len : rs::Vec3(0);
            // Varies the push by up to a fifth either way: a force factor of 100 gives between 80
            // and 120.
            const float r = RandomRange(e.random(), 0.8f, 1.2f);
            ragdoll->SetForceToRagdoll(LastHitPos, dir * ragdollForceFactor * r,
                                       BurnAndFrozenVFXParent.get());
        }
    // 6-7.
    entity().sendMessageUpwards(msg::PlayerDied, playerNumber());
    // Carries the team stored by PlayerTeam, or its complement for a hit from the own side; team 2
    // hitting itself arrives as -3. Both messages go up the hierarchy while the entity and its
    // controller still exist, since playerNumber() asks the controller.
    entity().sendMessageUpwards(msg::NewFrag, enemyTeam);
    AIUpdatePlayerCount();
    // 8. Only a top-down character blows apart: a helicopter level's player is the rig that
    // carries the level's camera, which must stay to show the end of the level.
    rs::Entity* body = actualExplosiveDeathVFX.get();
    // Remembers that the whole entity is going, so the clean-up below does not destroy its
    // components separately.
    bool destroyed = false;
    if (explosiveDeath && body && link) {
        // The body has been waiting where the character stood at set-up, so it takes over the
        // present position and rotation before it is shown and given its force.
        body->transform().setPositionAndRotation(self.position(), self.rotation());
        body->setActive(true);
        body->sendMessage(msg::SetExplosiveForce, LastHitPos);
        e.destroy(entity());
        destroyed = true;
    } else if (rs::Entity* fx = actualDeathVFX.get(); fx && deathVFX && !temperatureDeath) {
        // On the floor the character died on.
        const rs::Vec3 at = self.position();
        // Moved first because the turn is computed from the effect's own position, which until now
        // was the one from set-up. The small lift is added after that.
        fx->transform().setPosition(at);
        faceOnGround(fx->transform(), LastHitPos);
        fx->transform().setPosition(at + rs::Vec3(0, kDeathVFXHeight, 0));
        fx->setActive(true);
        for (rs::ParticleSystem* p : fx->getComponentsInChildren<rs::ParticleSystem>()) p->play(false);
    }
    // 9-10.
    AIUpdatePlayerCount();
    // The entity stays in the scene as the body, and only its controller and collider are removed.
    if (!destroyed) {
        if (rs::Component* c = charController.get()) e.destroy(*c);
        if (auto* c = getComponent<rs::Collider>()) e.destroy(*c);
    }
    // 11.
    if (GameManager* gm = GameManager::instance.get()) gm->GameOver();
}

// ---- animation events ------------------------------------------------------------------------

void KvTopDownCharInventory::FootStep() {
    // The return also skips the noise, so a character without footstep clips makes none by
    // walking.
    if (Footsteps.empty()) return;
    const float now = static_cast<float>(engine().time().time());
    // Steps that follow the last accepted one too closely are dropped, without moving the stored
    // time. With a rate of 0.3, events at 0, 0.2 and 0.35 seconds sound at 0 and 0.35.
    if (now - LastFootStepTime < FootStepsRate) return;
    const int n = static_cast<int>(Footsteps.size());
    const size_t pick = n == 1 ? 0 : static_cast<size_t>(RandomRange(engine().random(), 0, n));
    // Loudness follows the animator's Speed value; without an animator it is 0. With Speed 1 and a
    // general volume of 0.5 a step plays at 0.5, or 0.25 while aiming, and leaves a noise of 5 or
    // 2.5. The noise is set even when there is no audio source.
    float volume = (charAnimator ? charAnimator->getFloat("Speed") : 0.0f) * GeneralFootStepsVolume;
    if (Aiming) volume *= 0.5f;
    if (rs::AudioSource* a = Audio.get()) a->playOneShot(Footsteps[pick], volume);
    actualNoise = volume * 10;
    LastFootStepTime = now;
}

void KvTopDownCharInventory::RollSound(const std::string& clip) {
    // An empty name, a missing audio source or a clip that cannot be loaded leaves the roll
    // silent.
    if (clip.empty()) return;
    if (rs::AudioSource* a = Audio.get())
        if (rs::AudioClipRef c = rs::loadAudioClip(engine(), clip)) a->playOneShot(c, 1);
}

void KvTopDownCharInventory::SpawnTeleportFX() {
    // Borrows the damage flash for the teleport: update fades it out as after a hit, but no health
    // is taken.
    Damaged = true;
    DamagedTimer = 1;
}

void KvTopDownCharInventory::UnparentTransforms(rs::Entity* target) {
    // A null target is allowed and ignored.
    if (target) target->transform().setParent(nullptr, true);
}

}  // namespace game
