/*
 * Forwards a button press to the running sound manager, then rewrites the label from the
 * preference that manager reports. Start and each frame rewrite the label too, so a change made
 * elsewhere also shows.
 */
#include "game/menus/sound_toggle.h"

#include "game/common/messages.h"
#include "game/menus/sound_manager.h"

namespace game {

RS_COMPONENT(SoundToggle, "SoundToggle") {
    t.field("music", &SoundToggle::music);
    t.field("label", &SoundToggle::label);
    t.field("onText", &SoundToggle::onText);
    t.field("offText", &SoundToggle::offText);
    t.message(msg::Toggle, &SoundToggle::Toggle);
}

void SoundToggle::Toggle() {
    Tovek::SoundManager* sounds = Tovek::SoundManager::Instance.get();
    if (!sounds) return;
    if (music)
        sounds->ToggleMusic();
    else
        sounds->ToggleMute();
    refresh();
}

void SoundToggle::refresh() {
    rs::Text* text = label.get();
    Tovek::SoundManager* sounds = Tovek::SoundManager::Instance.get();
    if (!text || !sounds) return;
    // Both queries report the off state, so each is negated.
    const bool on = music ? !sounds->IsMusicOff() : !sounds->IsMuted();
    text->text = on ? onText : offText;
}

}  // namespace game
