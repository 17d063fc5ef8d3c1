/*
 * Sets up a weapon's ammunition, bullet pool, beams and muzzle effect, then runs its reload timer
 * and ammunition display. awake fills the counters; start settles the team before building the
 * pool, whose bullets copy it. Reload and AIReload raise Reloading and zero the timer; update
 * advances it until PositiveReload refills the magazine, unless TryQuickReload completes it early
 * or CancelReload drops it. Owners hear of these steps through messages sent upwards, and the
 * refilling methods finish with UpdateWeaponGUI.
 */
#include "game/kitweapons/kv_weapon.h"

#include <string>

#include "game/common/messages.h"
#include "game/kitweapons/kv_bullet.h"
#include "game/kitweapons/kv_camera_shaker.h"
#include "game/kitweapons/kv_fighters.h"
#include "game/kitweapons/kv_shots.h"
#include "game/kitweapons/kv_weapon_laser_beam.h"
#include "platform/animation/animation.h"
#include "platform/core/engine.h"
#include "platform/core/entity.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"

namespace game {

// The quoted strings are the registered keys, so odd spellings such as HUDquickRelaodMarker have
// to match the data that uses them. playerCamera, beamsParent_ and shotLayers_ are not registered;
// start and BuildBeams fill them.
RS_COMPONENT(KvWeapon, "KvWeapon") {
    t.field("WeaponName", &KvWeapon::WeaponName);
    t.field("Type", &KvWeapon::Type);
    t.field("useIK", &KvWeapon::useIK);
    t.field("MeleeRadius", &KvWeapon::MeleeRadius);
    t.field("meleeDamage", &KvWeapon::meleeDamage);
    t.field("meleeFinalTarget", &KvWeapon::meleeFinalTarget);
    t.field("BulletsPerShoot", &KvWeapon::BulletsPerShoot);
    t.field("BulletDamage", &KvWeapon::BulletDamage);
    t.field("tempModFactor", &KvWeapon::tempModFactor);
    t.field("BulletSize", &KvWeapon::BulletSize);
    t.field("BulletSpeed", &KvWeapon::BulletSpeed);
    t.field("BulletAccel", &KvWeapon::BulletAccel);
    t.field("Bullets", &KvWeapon::Bullets);
    t.field("ActualBullets", &KvWeapon::ActualBullets);
    t.field("Clips", &KvWeapon::Clips);
    t.field("ActualClips", &KvWeapon::ActualClips);
    t.field("ReloadTime", &KvWeapon::ReloadTime);
    t.field("playReloadAnim", &KvWeapon::playReloadAnim);
    t.field("ActualReloadTime", &KvWeapon::ActualReloadTime);
    t.field("bulletTimeToLive", &KvWeapon::bulletTimeToLive);
    t.field("Reloading", &KvWeapon::Reloading);
    t.field("FireRate", &KvWeapon::FireRate);
    t.field("AccDiv", &KvWeapon::AccDiv);
    t.field("radialAngleDirection", &KvWeapon::radialAngleDirection);
    t.field("shootingNoise", &KvWeapon::shootingNoise);
    t.field("useQuickReload", &KvWeapon::useQuickReload);
    t.field("HUDquickReloadTimes", &KvWeapon::HUDquickReloadTimes);
    t.field("quickReloadActive", &KvWeapon::quickReloadActive);
    t.field("shootShakeFactor", &KvWeapon::shootShakeFactor);
    t.field("ShootFXPos", &KvWeapon::ShootFXPos);
    t.field("BulletPrefab", &KvWeapon::BulletPrefab);
    t.field("ShootFXFLash", &KvWeapon::ShootFXFLash);
    t.field("ShootFXLight", &KvWeapon::ShootFXLight);
    t.field("LaserSight", &KvWeapon::LaserSight);
    t.field("laserBeamPrefab", &KvWeapon::laserBeamPrefab);
    t.field("actualBeams", &KvWeapon::actualBeams);
    t.field("laserWidthFactor", &KvWeapon::laserWidthFactor);
    t.field("laserLiveTime", &KvWeapon::laserLiveTime);
    t.field("generatesBloodDamage", &KvWeapon::generatesBloodDamage);
    t.field("laserHitVFX", &KvWeapon::laserHitVFX);
    t.field("actualLaserHits", &KvWeapon::actualLaserHits);
    t.field("ShootTarget", &KvWeapon::ShootTarget);
    t.field("Player", &KvWeapon::Player);
    t.field("ShootSFX", &KvWeapon::ShootSFX);
    t.field("ReloadSFX", &KvWeapon::ReloadSFX);
    t.field("Audio", &KvWeapon::Audio);
    t.field("AutoAimAngle", &KvWeapon::AutoAimAngle);
    t.field("AutoAimDistance", &KvWeapon::AutoAimDistance);
    t.field("EnemyTargetAuto", &KvWeapon::EnemyTargetAuto);
    t.field("FinalTarget", &KvWeapon::FinalTarget);
    t.field("updateHUD", &KvWeapon::updateHUD);
    t.field("WeaponPicture", &KvWeapon::WeaponPicture);
    t.field("HUDWeaponPicture", &KvWeapon::HUDWeaponPicture);
    t.field("HUDWeaponBullets", &KvWeapon::HUDWeaponBullets);
    t.field("HUDWeaponBulletsBar", &KvWeapon::HUDWeaponBulletsBar);
    t.field("HUDWeaponClips", &KvWeapon::HUDWeaponClips);
    t.field("HUDquickRelaodMarker", &KvWeapon::HUDquickRelaodMarker);
    t.field("HUDquickRelaodZone", &KvWeapon::HUDquickRelaodZone);
    t.field("usePooling", &KvWeapon::usePooling);
    t.field("GameBullets", &KvWeapon::GameBullets);
    t.field("BulletsParent", &KvWeapon::BulletsParent);
    t.field("ActualGameBullet", &KvWeapon::ActualGameBullet);
    t.field("Muzzle", &KvWeapon::Muzzle);
    t.field("AIWeapon", &KvWeapon::AIWeapon);
    t.field("AIEnemyTarget", &KvWeapon::AIEnemyTarget);
    t.field("turretWeapon", &KvWeapon::turretWeapon);
    t.field("team", &KvWeapon::team);
    // Operations bound by buttons and animation events in scene data.
    t.message(msg::Shoot, &KvWeapon::Shoot);
    t.message(msg::Reload, &KvWeapon::Reload);
    t.message(msg::PositiveReload, &KvWeapon::PositiveReload);
    t.message(msg::TryQuickReload, &KvWeapon::TryQuickReload);
    t.message(msg::CancelReload, &KvWeapon::CancelReload);
    t.message(msg::AIReload, &KvWeapon::AIReload);
    t.message(msg::WeaponEndReload, &KvWeapon::WeaponEndReload);
    t.message(msg::LoadAmmo, &KvWeapon::LoadAmmo);
    t.message(msg::SetupQuickReload, &KvWeapon::SetupQuickReload);
    t.message(msg::TurnOffLaser, &KvWeapon::TurnOffLaser);
    t.message(msg::AttackMelee, &KvWeapon::AttackMelee);
}

namespace {
// Length of the quick-reload bar in its own units.
constexpr float kReloadBarLength = 46;
}  // namespace

void KvWeapon::awake() {
    ActualBullets = Bullets;
    ActualClips = Clips;
}

void KvWeapon::start() {
    // The shot sound plays on the owner's audio source. The weapon usually hangs from a hand bone
    // that has none, so the nearest ancestor with one is used; without one the weapon is silent.
    if (rs::Transform* parent = transform().parent())
        Audio = parent->entity().getComponentInParent<rs::AudioSource>();

    shotLayers_ = kv::ShotLayers(engine());
    if (!AIWeapon) {
        RefreshDisplay();
        if (rs::Entity* bar = HUDWeaponBulletsBar.get()) bar->transform().setLocalScale(rs::Vec3(1));
        if (rs::Entity* owner = Player.get())
            if (std::optional<kv::Fighter> inventory = kv::CharacterFighter(*owner)) team = inventory->team;
    }
    // The comparison relies on the enum order: Pistol to RocketLauncher are 0 to 3, below Melee at
    // 4, while Laser at 5 gets beams instead. This must follow the team lookup above, since each
    // pooled bullet receives a copy of the team.
    if (Type < Melee && usePooling) BuildPool();
    if (Type == Laser) BuildBeams();
    if (rs::Entity* flash = ShootFXFLash.get(); flash && ShootFXPos) {
        rs::Entity& muzzle = engine().instantiate(*flash, ShootFXPos->transform().position(),
                                                  ShootFXPos->transform().rotation(), ShootFXPos.get());
        muzzle.setActive(false);
        Muzzle = &muzzle;
    }
    playerCamera = kv::FindPlayerCamera(engine(), true);
    if (useQuickReload) {
        // The window is held as fractions of ReloadTime, and w is a reference, so corrections land
        // in the field itself. An end below 1 means that, for a positive ReloadTime, the window
        // has closed by the time the timer completes. An end of 1 becomes 0.99.
        rs::Vec2& w = HUDquickReloadTimes;
        if (w.x < 0) w.x = 0;
        if (w.x >= 1) w.x = 0.98f;
        if (w.y < 0) w.y = 0.1f;
        if (w.y >= 1) w.y = 0.99f;
    }
}

void KvWeapon::BuildPool() {
    // Rebuilt from scratch, so a copy of a live weapon never shares its original's pool.
    GameBullets.clear();
    ActualGameBullet = 0;
    rs::Entity& parent = engine().createEntity(WeaponName + "_Bullets");
    BulletsParent = &parent;
    rs::Entity* prefab = BulletPrefab.get();
    if (!prefab) return;
    const rs::Vec3 at = ShootFXPos ? ShootFXPos->transform().position() : transform().position();
    const rs::Quat facing = ShootFXPos ? ShootFXPos->transform().rotation() : transform().rotation();
    // Room for magazineSize shots of shotSize bullets: 10 times 3 makes 30 entities. Both helpers
    // return at least 1, so the count is never zero.
    const int count = shotSize() * magazineSize();
    GameBullets.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        rs::Entity& b = engine().instantiate(*prefab, at, facing, &parent);
        b.setActive(false);
        b.setName(WeaponName + "_Bullet_" + std::to_string(i));
        if (KvBullet* bullet = b.getComponent<KvBullet>()) {
            // The team is copied by value, so changing the weapon's team later does not by itself
            // reach these bullets.
            bullet->team = team;
            bullet->usePooling = true;
            bullet->InitializePooling();
        }
        GameBullets.push_back(&b);
    }
}

void KvWeapon::BuildBeams() {
    const size_t n = static_cast<size_t>(shotSize());
    // Both lists get one slot per beam up front, so index i pairs a beam with its hit effect. A
    // slot stays null when its prefab is missing.
    actualBeams.assign(n, nullptr);
    actualLaserHits.assign(n, nullptr);
    rs::Entity& parent = engine().createEntity(WeaponName + "_Beams");
    beamsParent_ = &parent;
    const rs::Vec3 at = ShootFXPos ? ShootFXPos->transform().position() : transform().position();
    const rs::Quat facing = ShootFXPos ? ShootFXPos->transform().rotation() : transform().rotation();
    for (size_t i = 0; i < n; ++i) {
        if (rs::Entity* prefab = laserBeamPrefab.get()) {
            rs::Entity& beam = engine().instantiate(*prefab, at, facing, &parent);
            beam.setActive(false);
            beam.setName(WeaponName + "_Beam_" + std::to_string(i));
            if (KvWeaponLaserBeam* line = beam.getComponent<KvWeaponLaserBeam>())
                line->InitializeLine(laserWidthFactor, ShootFXPos.get());
            actualBeams[i] = &beam;
        }
        if (rs::Entity* prefab = laserHitVFX.get()) {
            rs::Entity& hit = engine().instantiate(*prefab, at, facing, &parent);
            hit.setActive(false);
            hit.setName(WeaponName + "_Beam_Hit_" + std::to_string(i));
            actualLaserHits[i] = &hit;
        }
    }
    if (turretWeapon) {
        rs::Entity& target = engine().createEntity("ShootTarget", &entity());
        ShootTarget = &target;
    }
}

void KvWeapon::onDestroy() {
    // The pool lives at the scene root so bullets fly free of the weapon; it goes with it.
    if (rs::Entity* pool = BulletsParent.get()) engine().destroy(*pool);
    // Beams and hit effects sit under their own parent, outside the weapon's hierarchy, so they
    // have to be destroyed separately.
    if (rs::Entity* beams = beamsParent_.get()) engine().destroy(*beams);
}

void KvWeapon::update() {
    if (!Reloading) return;
    ActualReloadTime += engine().time().deltaTime();
    if (!AIWeapon && !turretWeapon && useQuickReload) {
        // A ReloadTime of zero counts as complete, which avoids dividing by it.
        const float progress = ReloadTime > 0 ? ActualReloadTime / ReloadTime : 1.0f;
        if (rs::Entity* marker = HUDquickRelaodMarker.get())
            marker->transform().setLocalPosition(rs::Vec3(progress * kReloadBarLength, 0, 0));
        // With ReloadTime 2 and a window of 0.4 to 0.6, the flag is true from 0.8 to 1.2 seconds,
        // both ends included.
        quickReloadActive = HUDquickReloadTimes.x * ReloadTime <= ActualReloadTime &&
                            ActualReloadTime <= HUDquickReloadTimes.y * ReloadTime;
    }
    if (ActualReloadTime >= ReloadTime) PositiveReload();
}

// Only the position follows the muzzle; the sight's rotation is left alone.
void KvWeapon::lateUpdate() {
    if (AIWeapon || turretWeapon) return;
    if (rs::Renderer* sight = LaserSight.get())
        if (ShootFXPos) sight->transform().setPosition(ShootFXPos->transform().position());
}

// ---- reloading --------------------------------------------------------------------------------

void KvWeapon::Reload() {
    // An AI owner has no way to pick up magazines: its weapon reloads without spending any, or it
    // would fall silent for good while its owner keeps aiming.
    if (!AIWeapon && ActualClips <= 0 && Clips != -1) return;
    // An AI turret skips both steps; other AI weapons send the message but spend nothing. A Clips
    // value of -1 means unlimited: ActualClips still counts down, but the check above lets the
    // reload through.
    if (!(AIWeapon && turretWeapon)) {
        if (useQuickReload) entity().sendMessageUpwards(msg::QuickReloadActive, true);
        if (!AIWeapon) ActualClips -= 1;
    }
    if (!AIWeapon && !turretWeapon && playReloadAnim)
        if (rs::Entity* owner = Player.get())
            if (rs::Animator* animator = owner->getComponent<rs::Animator>())
                animator->setBool("Reloading", true);
    Reloading = true;
    if (rs::AudioSource* audio = Audio.get(); audio && ReloadSFX) audio->playOneShot(ReloadSFX);
    ActualReloadTime = 0;
}

// Completes a reload, whether the timer ran out or a quick reload cut it short. Bullets left in
// the magazine are replaced, not added to: 4 left of 10 still gives 10.
void KvWeapon::PositiveReload() {
    Reloading = false;
    ActualReloadTime = 0;
    entity().sendMessageUpwards(msg::EndReload);
    ActualBullets = Bullets;
    UpdateWeaponGUI();
}

// Does nothing outside the window. The flag is cleared by hand because update stops recomputing it
// once Reloading is false; left set, a second call would refill the magazine again.
void KvWeapon::TryQuickReload() {
    if (!quickReloadActive) return;
    PositiveReload();
    quickReloadActive = false;
}

// Stops the timer without refilling. EndReload is sent here as well as by PositiveReload, so the
// message alone does not tell a receiver that the magazine is full.
void KvWeapon::CancelReload() {
    Reloading = false;
    if (playReloadAnim)
        if (rs::Entity* owner = Player.get())
            if (rs::Animator* animator = owner->getComponent<rs::Animator>())
                animator->setBool("Reloading", false);
    entity().sendMessageUpwards(msg::EndReload);
    ActualReloadTime = 0;
}

// Starts a reload without touching ActualClips or the animator; update times it and PositiveReload
// completes it, as for Reload.
void KvWeapon::AIReload() {
    entity().sendMessageUpwards(msg::StartReload);
    Reloading = true;
    if (rs::AudioSource* audio = Audio.get(); audio && ReloadSFX) audio->playOneShot(ReloadSFX);
    ActualReloadTime = 0;
}

// Refills without ending a reload: Reloading and the timer are untouched and no message is sent.
void KvWeapon::WeaponEndReload() {
    ActualBullets = Bullets;
    UpdateWeaponGUI();
}

// LoadType divides the clip total with integer division: 3 clips and a LoadType of 2 give 1. Zero
// is handled apart and gives no spare clips. The magazine itself is filled in either case.
void KvWeapon::LoadAmmo(int LoadType) {
    ActualClips = LoadType != 0 ? Clips / LoadType : 0;
    ActualBullets = Bullets;
    UpdateWeaponGUI();
}

// ---- display ----------------------------------------------------------------------------------

void KvWeapon::RefreshDisplay() {
    if (AIWeapon || Type == Melee) return;
    // The text counts shots, not bullets: 10 bullets at 3 per shot show as 3.
    if (rs::Entity* e = HUDWeaponBullets.get())
        if (rs::Text* text = e->getComponent<rs::Text>())
            text->text = std::to_string(ActualBullets / shotSize());
    if (rs::Entity* e = HUDWeaponClips.get())
        if (rs::Text* text = e->getComponent<rs::Text>()) text->text = std::to_string(ActualClips);
    // The bar works in bullets, so 4 of 10 fill 0.4 of it; magazineSize keeps a Bullets value of 0
    // from dividing by zero.
    if (rs::Entity* e = HUDWeaponBulletsBar.get())
        if (rs::Image* bar = e->getComponent<rs::Image>())
            bar->fillAmount = static_cast<float>(ActualBullets) / static_cast<float>(magazineSize());
}

void KvWeapon::UpdateWeaponGUI() {
    if (updateHUD) RefreshDisplay();
}

// Refreshes even when updateHUD is false. The picture is stored before the null test, so passing
// null clears HUDWeaponPicture.
void KvWeapon::UpdateWeaponGUI(rs::Entity* weapPic) {
    RefreshDisplay();
    HUDWeaponPicture = weapPic;
    if (weapPic)
        if (rs::Text* label = weapPic->getComponentInChildren<rs::Text>(true)) label->text = WeaponName;
}

// Uses the same bar units as the marker moved in update: with a window of 0.5 to 0.7 the zone is
// placed at 23, where the marker stands halfway through the reload, and its x scale is 0.2.
void KvWeapon::SetupQuickReload() {
    if (rs::Entity* zone = HUDquickRelaodZone.get()) {
        const rs::Vec2& w = HUDquickReloadTimes;
        zone->transform().setLocalPosition(rs::Vec3(w.x * kReloadBarLength, 0, 0));
        zone->transform().setLocalScale(rs::Vec3(w.y - w.x, 1, 1));
    }
}

// Hides only the aiming sight; the entities in actualBeams are not touched.
void KvWeapon::TurnOffLaser() {
    if (rs::Renderer* sight = LaserSight.get()) sight->setEnabled(false);
}

}  // namespace game
