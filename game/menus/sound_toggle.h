#pragma once
// A button-side relay for the sound manager. The manager is persistent, so a scene other than
// the first cannot bind a button to it (its own copy removes itself at once); a button binds to
// this component in its own scene instead, which forwards to the running manager and labels the
// button with the current preference.
#include <string>

#include "platform/core/component.h"
#include "platform/ui/ui.h"

namespace game {

class SoundToggle : public rs::Component {
public:
    bool music = false;  // false: the sound (mute) preference; true: the music preference
    rs::Ref<rs::Text> label;
    std::string onText = "ON";
    std::string offText = "OFF";

    void Toggle();
    void start() override { refresh(); }
    void update() override { refresh(); }

private:
    void refresh();
};

}  // namespace game
