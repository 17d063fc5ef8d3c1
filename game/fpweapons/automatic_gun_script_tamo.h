#pragma once
// The automatic rifle: fires while the on-screen fire button is held, at `fireRate` shots a
// second, with iron sights or one of four scopes, a silencer and the bullet-in-magazine mesh.
#include "game/fpweapons/gun_script_base.h"

namespace game {

class AutomaticGunScriptTAMO : public GunScriptBase {
public:
    AutomaticGunScriptTAMO();

protected:
    void fire() override;
};

}  // namespace game
