/*
 * Puts soundClip on the audio source beside the animator, replacing the clip it held, and plays
 * it; without a source nothing happens.
 */
#include "game/fpweapons/play_sound_script.h"

#include "platform/core/entity.h"

namespace game {

RS_STATE_BEHAVIOUR(PlaySoundScript, "PlaySoundScript") {
    t.field("soundClip", &PlaySoundScript::soundClip);
}

void PlaySoundScript::onStateEnter(rs::Animator& animator, const rs::AnimatorStateInfo&, int) {
    if (rs::AudioSource* source = animator.getComponent<rs::AudioSource>()) {
        source->clip = soundClip;
        source->play();
    }
}

}  // namespace game
