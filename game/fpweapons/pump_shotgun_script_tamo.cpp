#include "game/fpweapons/pump_shotgun_script_tamo.h"

#include <vector>
#include "game/common/random_ranges.h"
#include "game/fpweapons/gun_fields.h"

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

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
        // The pellets leave from one point: each ignores the others, or they would meet at once
        // and end there, and the shot would hardly ever reach a soldier.
        std::vector<rs::Collider*> pellets;
        rs::PhysicsWorld* world = rs::PhysicsWorld::of(engine());
        for (const rs::Ref<rs::Entity>& point : Spawnpoints.bulletSpawnPoint) {
            rs::Entity* p = point.get();
            if (!p) continue;
            if (Spawnpoints.useRandomBulletSpawnRotation) {
                rs::Random& r = engine().random();
                const float lo = Spawnpoints.bulletSpawnPointMinRotation,
                            hi = Spawnpoints.bulletSpawnPointMaxRotation;
                const float x = RandomRange(r, lo, hi);
                const float y = RandomRange(r, lo, hi);
                p->transform().setLocalEulerAngles({x, y, 0});
            }
            rs::Entity* pellet = spawnBullet(p);
            if (!pellet || !world) continue;
            for (rs::Collider* mine : pellet->getComponentsInChildren<rs::Collider>()) {
                for (rs::Collider* other : pellets) world->ignoreCollision(*mine, *other);
                pellets.push_back(mine);
            }
        }
        startRoutine(CasingDelay());
    }
    // A tap that lands inside the interval is spent all the same.
    button->Clicked = false;
}

}  // namespace game
