/*
 * Sets up a launcher that fires one projectile per press and reloads itself. A shot lowers
 * currentAmmo, and on the next frame magazineState finds the magazine empty, latches outOfAmmo and
 * starts the delayed reload. The refill at the end of that delay clears the latch, so the next
 * emptying can start a reload again.
 */
#include "game/fpweapons/grenade_launcher_script_tamo.h"

#include "game/fpweapons/gun_fields.h"
#include "platform/core/engine.h"

namespace game {

using namespace gunfields;

RS_COMPONENT(GrenadeLauncherScriptTAMO, "GrenadeLauncherScriptTAMO") {
    describe(t, kGrenadeLauncherFields);
}

GrenadeLauncherScriptTAMO::GrenadeLauncherScriptTAMO() {
    ammo = 1;
    enableMuzzleflash = false;
    enableSparks = false;
    reloadStates_ = {"Reload"};
    addIronSights();
    for (int n = 1; n <= 4; ++n) addScope(n);
}

void GrenadeLauncherScriptTAMO::magazineState() {
    // The reload is always automatic and starts once for each emptying.
    if (currentAmmo > 0 || outOfAmmo) return;
    outOfAmmo = true;
    onEmptied();
    startAutoReload();
}

void GrenadeLauncherScriptTAMO::fire() {
    // primaryPressed comes first because it also records the button's state, which has to happen
    // even on frames when canFire refuses the shot.
    if (!primaryPressed() || !canFire()) return;
    restart("Fire");
    emitMuzzle();
    // The projectile propels itself; the launcher only places it.
    spawnShot(Prefabs.projectilePrefab, Spawnpoints.firstBulletSpawnPoint());
    --currentAmmo;
    playShot(SoundClips.shootSound);
    startRoutine(MuzzleFlashLight());
    tapStatesAndFlash(false, false);
}

void GrenadeLauncherScriptTAMO::emptyReloadEffects() {
    restart("Reload");
    if (rs::AudioSource* src = mainAudioSource.get()) src->playOneShot(SoundClips.reloadSound);
}

}  // namespace game
