#pragma once
// The rocket launcher: the grenade launcher with one plain sight (`aimFov`) and a loaded-rocket
// mesh that disappears when it fires and comes back `showProjectileDelay` seconds later.
#include "game/fpweapons/grenade_launcher_script_tamo.h"

namespace game {

class RocketLauncherScriptTAMO : public GrenadeLauncherScriptTAMO {
public:
    float aimFov = 18;
    rs::Ref<rs::MeshRenderer> projectileRenderer;
    float showProjectileDelay = 0;

    RocketLauncherScriptTAMO();

protected:
    void onEmptied() override;

private:
    rs::Routine ShowProjectileDelay();
};

}  // namespace game
