#include "game/fpweapons/sniper_script_tamo.h"

#include "game/fpweapons/gun_fields.h"
#include "platform/core/engine.h"

namespace game {

using namespace gunfields;

RS_COMPONENT(SniperScriptTAMO, "SniperScriptTAMO") {
    describe(t, kSniperFields);
    t.field("aimFOV", &SniperScriptTAMO::aimFOV);
    t.field("scopeRenderMaterial", &SniperScriptTAMO::scopeRenderMaterial);
    t.field("fadeColor", &SniperScriptTAMO::fadeColor);
    t.field("defaultColor", &SniperScriptTAMO::defaultColor);
    // The scoped rifles aim from an on-screen button too (a touch screen has no "Fire2").
    t.field("aimbtn", &GunScriptBase::aimbtn);
}

SniperScriptTAMO::SniperScriptTAMO() {
    enableMuzzleflash = false;
    enableSparks = false;
    showBulletInMagDelay = 0;
    grenadeSpawnDelay = 0;
    addSingleSight(&aimFOV);
}

void SniperScriptTAMO::onAimChanged(bool aiming) {
    // The lens shows the scene through the scope only while aiming; otherwise it fades out.
    if (rs::Material* m = scopeRenderMaterial.get()) m->setColorMain(aiming ? defaultColor : fadeColor);
}

void SniperScriptTAMO::fire() {
    if (primaryHeld() && canFire() && intervalPassed()) rifleShot();
}

}  // namespace game
