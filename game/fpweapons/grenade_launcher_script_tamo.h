#pragma once
// The grenade launcher: one self-propelled projectile per press of the primary mouse button, and
// an automatic reload ("Reload") each time it empties; it has no reload key and keeps its name
// on the HUD.
#include "game/fpweapons/gun_script_base.h"

namespace game {

class GrenadeLauncherScriptTAMO : public GunScriptBase {
public:
    GrenadeLauncherScriptTAMO();

protected:
    void magazineState() override;
    void fire() override;
    void reloadKey() override {}
    void emptyReloadEffects() override;
    // The moment the last round has gone, before the automatic reload starts.
    virtual void onEmptied() {}
};

}  // namespace game
