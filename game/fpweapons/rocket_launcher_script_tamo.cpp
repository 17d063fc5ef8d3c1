/*
 * Hides the rocket mesh in onEmptied and starts a routine that shows it again after a wait. A null
 * projectileRenderer skips the hiding and showing, but the routine still runs.
 */
#include "game/fpweapons/rocket_launcher_script_tamo.h"

#include "game/fpweapons/gun_fields.h"

namespace game {

using namespace gunfields;

RS_COMPONENT(RocketLauncherScriptTAMO, "RocketLauncherScriptTAMO") {
    describe(t, kRocketLauncherFields);
    t.field("aimFov", &RocketLauncherScriptTAMO::aimFov);
    t.field("projectileRenderer", &RocketLauncherScriptTAMO::projectileRenderer);
    t.field("showProjectileDelay", &RocketLauncherScriptTAMO::showProjectileDelay);
}

RocketLauncherScriptTAMO::RocketLauncherScriptTAMO() {
    grenadeSpawnDelay = 0;
    // The base constructor has already run, so sights it may have added are dropped before this
    // one goes in.
    sights_.clear();
    addSingleSight(&aimFov);
}

void RocketLauncherScriptTAMO::onEmptied() {
    if (rs::MeshRenderer* r = projectileRenderer.get()) r->setEnabled(false);
    startRoutine(ShowProjectileDelay());
}

rs::Routine RocketLauncherScriptTAMO::ShowProjectileDelay() {
    co_await rs::Seconds(showProjectileDelay);
    if (rs::MeshRenderer* r = projectileRenderer.get()) r->setEnabled(true);
}

}  // namespace game
