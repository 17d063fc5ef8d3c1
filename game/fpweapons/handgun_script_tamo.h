#pragma once
// The pistol: one shot per tap on the fire button (no rate limit), iron sights or scope 2 or 3,
// and a slide that locks back (animator layer 1) while the magazine is empty and for
// `sliderBackTimer` seconds after a reload starts.
#include "game/fpweapons/gun_script_base.h"

namespace game {

class HandgunScriptTAMO : public GunScriptBase {
public:
    float sliderBackTimer = 1.58f;
    bool hasStartedSliderBack = false;

    HandgunScriptTAMO();
    void Reload() override;

protected:
    void magazineState() override;
    void fire() override;
    void onAutoReloadStarting() override;

private:
    void startSliderBack();
    rs::Routine HandgunSliderBackDelay();
};

}  // namespace game
