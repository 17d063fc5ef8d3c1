/*
 * Handles the pistol's slide and its tap-driven shot within the shared gun frame. The magazine
 * step raises animator layer 1 and the slider bool when no rounds are left; Reload and the
 * automatic reload both go through startSliderBack, whose timed routine drops them again.
 */
#include "game/fpweapons/handgun_script_tamo.h"

#include "game/fpweapons/gun_fields.h"

namespace game {

using namespace gunfields;

RS_COMPONENT(HandgunScriptTAMO, "HandgunScriptTAMO") {
    describe(t, kHandgunFields);
    t.field("sliderBackTimer", &HandgunScriptTAMO::sliderBackTimer);
    t.field("hasStartedSliderBack", &HandgunScriptTAMO::hasStartedSliderBack);
}

HandgunScriptTAMO::HandgunScriptTAMO() {
    scope3TextureSize = 0.025f;
    logsMixedSights_ = false;
    addIronSights();
    addScope(2);
    addScope(3);
}

void HandgunScriptTAMO::magazineState() {
    GunScriptBase::magazineState();
    rs::Animator* a = anim.get();
    if (!a) return;
    if (currentAmmo != 0) {
        a->setLayerWeight(1, 0);
    } else {
        a->setBool("Out Of Ammo Slider", true);
        a->setLayerWeight(1, 1);
    }
}

void HandgunScriptTAMO::fire() {
    ShootButton* button = shootbtn.get();
    if (!button || !button->Clicked || !canFire()) return;
    restart("Fire");
    if (!silencer) emitMuzzle();
    // The round is taken here rather than through takeShot, since no firing interval is checked
    // for this gun.
    --currentAmmo;
    playShot(shotClip(false));
    startRoutine(MuzzleFlashLight());
    tapStatesAndFlash(silencer, true);
    spawnBullet(Spawnpoints.firstBulletSpawnPoint());
    spawnCasing();
    button->Clicked = false;
}

void HandgunScriptTAMO::Reload() {
    GunScriptBase::Reload();
    startSliderBack();
}

void HandgunScriptTAMO::onAutoReloadStarting() {
    startSliderBack();
}

void HandgunScriptTAMO::startSliderBack() {
    // One timer at a time: another reload start within sliderBackTimer (1.58 seconds by default)
    // neither restarts nor extends it.
    if (hasStartedSliderBack) return;
    hasStartedSliderBack = true;
    startRoutine(HandgunSliderBackDelay());
}

rs::Routine HandgunScriptTAMO::HandgunSliderBackDelay() {
    co_await rs::Seconds(sliderBackTimer);
    if (rs::Animator* a = anim.get()) {
        a->setBool("Out Of Ammo Slider", false);
        a->setLayerWeight(1, 0);
    }
    hasStartedSliderBack = false;
}

}  // namespace game
