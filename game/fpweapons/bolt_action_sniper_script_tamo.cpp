#include "game/fpweapons/bolt_action_sniper_script_tamo.h"

#include "game/fpweapons/gun_fields.h"
#include "platform/core/engine.h"

namespace game {

using namespace gunfields;

RS_COMPONENT(BoltActionSniperScriptTAMO, "BoltActionSniperScriptTAMO") {
    describe(t, kBoltActionSniperFields);
    t.field("aimFOV", &BoltActionSniperScriptTAMO::aimFOV);
    t.field("scopeRenderMaterial", &BoltActionSniperScriptTAMO::scopeRenderMaterial);
    t.field("fadeColor", &BoltActionSniperScriptTAMO::fadeColor);
    t.field("defaultColor", &BoltActionSniperScriptTAMO::defaultColor);
    // The scoped rifles aim from an on-screen button too (a touch screen has no "Fire2").
    t.field("aimbtn", &GunScriptBase::aimbtn);
}

BoltActionSniperScriptTAMO::BoltActionSniperScriptTAMO() {
    aimFOV = 0;
    grenadeSpawnDelay = 0.35f;
    useShellReload();
}

void BoltActionSniperScriptTAMO::fire() {
    if (!primaryHeld() || !canFire() || !intervalPassed()) return;
    takeShot();
    playShot(shotClip(false));
    // The silencer muffles the sound only; the flash is the unsilenced one.
    rifleStatesAndFlash(false);
    spawnBullet(Spawnpoints.firstBulletSpawnPoint());
    startRoutine(CasingDelay());
}

}  // namespace game
