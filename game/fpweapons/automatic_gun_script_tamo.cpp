/*
 * Builds the rifle's sights in the constructor and fires at most one shot per call, leaving
 * readiness and rate to the base class.
 */
#include "game/fpweapons/automatic_gun_script_tamo.h"

#include "game/fpweapons/gun_fields.h"

namespace game {

using namespace gunfields;

RS_COMPONENT(AutomaticGunScriptTAMO, "AutomaticGunScriptTAMO") {
    describe(t, kAutomaticGunFields);
}

AutomaticGunScriptTAMO::AutomaticGunScriptTAMO() {
    addIronSights();
    for (int n = 1; n <= 4; ++n) addScope(n);
}

void AutomaticGunScriptTAMO::fire() {
    const ShootButton* button = shootbtn.get();
    // A missing button counts as not pressed.
    if (button && button->Pressed && canFire() && intervalPassed()) rifleShot();
}

}  // namespace game
