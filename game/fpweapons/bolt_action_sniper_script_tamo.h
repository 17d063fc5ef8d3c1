#pragma once
// The bolt-action sniper rifle: the scope of the sniper rifle, the shell cycle of the shotgun, and a
// casing that comes out with the bolt, `casingDelayTimer` seconds after the shot. Its silencer
// changes the sound only: the muzzle still flashes.
#include "game/fpweapons/sniper_script_tamo.h"

namespace game {

class BoltActionSniperScriptTAMO : public SniperScriptTAMO {
public:
    BoltActionSniperScriptTAMO();

protected:
    void fire() override;
};

}  // namespace game
