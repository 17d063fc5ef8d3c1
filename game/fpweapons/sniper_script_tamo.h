#pragma once
// The semi-automatic sniper rifle: fires while the primary mouse button is held, at `fireRate`,
// with one scope whose lens material fades in while aiming.
#include "game/fpweapons/gun_script_base.h"

namespace game {

class SniperScriptTAMO : public GunScriptBase {
public:
    float aimFOV = 20;
    rs::Ref<rs::Material> scopeRenderMaterial;
    rs::Color fadeColor;
    rs::Color defaultColor;

    SniperScriptTAMO();

protected:
    void onAimChanged(bool aiming) override;
    void fire() override;
};

}  // namespace game
