#pragma once
// An animator-state behaviour: entering its state plays `soundClip` on the audio source of the
// animator's entity (a holster clack, a bolt pull).
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"

namespace game {

class PlaySoundScript : public rs::StateBehaviour {
public:
    rs::AudioClipRef soundClip;

    void onStateEnter(rs::Animator& animator, const rs::AnimatorStateInfo& state, int layer) override;
};

}  // namespace game
