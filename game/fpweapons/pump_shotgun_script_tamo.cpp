/*
 * Fires one shell as a group of bullets, one from each spawn point that is set, with the sights
 * and the shell reload chosen in the constructor and run by the base. A tap counts only while
 * canFire allows it, and the firing interval then decides whether a shot follows.
 */
#include "game/fpweapons/pump_shotgun_script_tamo.h"

#include "game/common/random_ranges.h"
#include "game/fpweapons/gun_fields.h"
#include "platform/core/engine.h"

namespace game {

using namespace gunfields;

RS_COMPONENT(PumpShotgunScriptTAMO, "PumpShotgunScriptTAMO") {
    describe(t, kPumpShotgunFields);
}

PumpShotgunScriptTAMO::PumpShotgunScriptTAMO() {
    enableMuzzleflash = false;
    enableSparks = false;
    useShellReload();
    addIronSights();
    for (int n = 1; n <= 4; ++n) addScope(n);
}

void PumpShotgunScriptTAMO::fire() {
    ShootButton* button = shootbtn.get();
    if (!button || !button->Clicked || !canFire()) return;
    if (intervalPassed()) {
        takeShot();
        playShot(SoundClips.shootSound);
        rifleStatesAndFlash(false);
        // takeShot has already run once, outside this loop, so the number of points sets the
        // bullets per shot but not the ammunition spent.
        for (const rs::Ref<rs::Entity>& point : Spawnpoints.bulletSpawnPoint) {
            rs::Entity* p = point.get();
            if (!p) continue;
            if (Spawnpoints.useRandomBulletSpawnRotation) {
                rs::Random& r = engine().random();
                const float lo = Spawnpoints.bulletSpawnPointMinRotation,
                            hi = Spawnpoints.bulletSpawnPointMaxRotation;
                const float x = RandomRange(r, lo, hi);
                const float y = RandomRange(r, lo, hi);
                // The angles are replaced, not added to, so spread does not build up: with limits
                // of -3 and 3, each shot rolls x and y afresh within that span.
                p->transform().setLocalEulerAngles({x, y, 0});
            }
            spawnBullet(p);
        }
        startRoutine(CasingDelay());
    }
    // A tap that lands inside the interval is spent all the same.
    button->Clicked = false;
}

}  // namespace game
