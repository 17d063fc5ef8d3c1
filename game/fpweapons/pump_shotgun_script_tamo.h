#pragma once
// The pump shotgun: a tap fires one pellet from every bullet spawn point (optionally with a random
// spread), at most `fireRate` times a second; a tap inside the interval is dropped. The casing
// comes out `casingDelayTimer` seconds later, and reloading is the shell cycle "Reload Open".
#include "game/fpweapons/gun_script_base.h"

namespace game {

class PumpShotgunScriptTAMO : public GunScriptBase {
public:
    PumpShotgunScriptTAMO();

protected:
    void fire() override;
};

}  // namespace game
