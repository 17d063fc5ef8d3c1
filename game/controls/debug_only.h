#pragma once
// Marks a test or debug control (the time-scale readout, the sky panel): its entity shows only in
// a tester's run (`--debug`, the engine's `debug` flag) and is switched off as soon as it wakes
// in a player's run, so a player's screen holds only the play HUD.
#include "platform/core/component.h"

namespace game {

class DebugOnly : public rs::Component {
public:
    void awake() override;
};

}  // namespace game
