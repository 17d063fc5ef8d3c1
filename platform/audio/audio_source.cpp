// Audio sources and listeners. The logical playback state lives here; the device only follows.
#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"

namespace rs {

// Only the designer fields are registered; the playback state, position and voice ids are left
// out.
RS_COMPONENT(AudioSource, "AudioSource") {
    t.field("clip", &AudioSource::clip);
    t.field("playOnAwake", &AudioSource::playOnAwake);
    t.field("loop", &AudioSource::loop);
    t.field("mute", &AudioSource::mute);
    t.field("volume", &AudioSource::volume);
    t.field("pitch", &AudioSource::pitch);
    t.field("spatialBlend", &AudioSource::spatialBlend);
    t.field("minDistance", &AudioSource::minDistance);
    t.field("maxDistance", &AudioSource::maxDistance);
}

RS_COMPONENT(AudioListener, "AudioListener") {}

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

AudioModule* AudioSource::module() const {
    return entity().engine().module<AudioModule>();
}

void AudioSource::onEnable() {
    if (auto* m = module()) m->add(*this);
    // This runs on every enable, so switching a source off and on again restarts its clip from the
    // beginning.
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    // A disabled source falls silent, as it would in any engine: nothing keeps playing unheard.
    stop();
    // During the module's frame walk, remove only blanks the slot, so a source may be disabled in
    // the middle of it.
    if (auto* m = module()) m->remove(*this);
}

void AudioSource::onDestroy() {
    stop();
}

// Turns the designer fields into values within range for the device. A non-finite volume becomes
// silence, a non-finite pitch becomes 1. The volume scale has no upper limit, so volume 0.5 with
// scale 3 gives gain 1.5. Spatial blend is a switch at 0.5, not a mix.
VoiceParams AudioSource::params(float volumeScale, bool looping) const {
    VoiceParams p;
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
    const float s = std::isfinite(volumeScale) ? std::max(0.f, volumeScale) : 0.f;
    p.gain = mute ? 0 : v * s;
    p.pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.f, 3.f) : 1.f;
    p.loop = looping;
    p.spatial = spatialBlend >= 0.5f;
    p.position = transform().position();
    p.minDistance = std::max(0.01f, minDistance);
    // Keeps the range from inverting: a minimum of 10 with a maximum of 5 yields 10 for both.
    p.maxDistance = std::max(p.minDistance, maxDistance);
    return p;
}

void AudioSource::stopVoice(uint32_t& voice) {
    if (voice)
        if (auto* m = module()) m->device().stopVoice(voice);
    // Zero marks "no voice", which sync and later stops skip; the caller's id is cleared through
    // the reference.
    voice = 0;
}

void AudioSource::play() {
    stopVoice(voice_);
    if (!clip || !isActiveAndEnabled()) {
        state_ = State::Stopped;
        return;
    }
    // Remembers which clip the voice belongs to, so a later assignment to the clip field can be
    // detected by comparison.
    current_ = clip;
    position_ = 0;
    state_ = State::Playing;
    startFrame_ = engine().time().frameCount();
    if (auto* m = module()) {
        voice_ = m->device().startVoice(m->bufferFor(current_), params(1, loop), 0);
        // The voice is created even under a paused mix, so that the module has something to
        // resume.
        if (m->mixPaused()) m->device().pauseVoice(voice_, true);
    }
}

// Acts only while the own clip is playing, but then holds the one-shots as well.
void AudioSource::pause() {
    if (!isPlaying()) return;
    state_ = State::Paused;
    if (auto* m = module()) {
        m->device().pauseVoice(voice_, true);
        for (OneShot& o : oneShots_) m->device().pauseVoice(o.voice, true);
    }
}

void AudioSource::unPause() {
    if (!isPaused()) return;
    state_ = State::Playing;
    // While the mix is paused only the state changes; the module resumes the voices later because
    // the state is no longer Paused.
    if (auto* m = module(); m && !m->mixPaused()) {
        m->device().pauseVoice(voice_, false);
        for (OneShot& o : oneShots_) m->device().pauseVoice(o.voice, false);
    }
}

void AudioSource::stop() {
    stopVoice(voice_);
    for (OneShot& o : oneShots_) stopVoice(o.voice);
    oneShots_.clear();
    state_ = State::Stopped;
    position_ = 0;
}

bool AudioSource::isPlaying() const {
    // The clip comparison makes this false as soon as another clip is assigned, before advance has
    // stopped the old voice.
    return state_ == State::Playing && current_ && clip == current_;
}

void AudioSource::setTime(float seconds) {
    if (!current_ || !std::isfinite(seconds)) return;
    position_ = std::clamp(seconds, 0.f, current_->length());
    if (state_ != State::Stopped)
        if (auto* m = module()) {
            // Restart the device voice at the new offset.
            stopVoice(voice_);
            voice_ = m->device().startVoice(m->bufferFor(current_), params(1, loop), position_);
            // A freshly started voice plays, so a pause by the source or the mix has to be applied
            // again.
            if (state_ == State::Paused || m->mixPaused()) m->device().pauseVoice(voice_, true);
        }
}

void AudioSource::playOneShot(const AudioClipRef& c, float volumeScale) {
    if (!c || !isActiveAndEnabled()) return;
    OneShot o;
    o.clip = c;
    o.volumeScale = volumeScale;
    o.startFrame = engine().time().frameCount();
    if (auto* m = module()) {
        o.voice = m->device().startVoice(m->bufferFor(c), params(volumeScale, false), 0);
        if (m->mixPaused() || state_ == State::Paused) m->device().pauseVoice(o.voice, true);
    }
    oneShots_.push_back(std::move(o));
}

// Moves the logical positions by real time and pitch, and ends whatever has run out. The
// clip-change check comes before the pause check, so a replaced clip is stopped even under a
// paused mix.
void AudioSource::advance(float dt, bool paused) {
    const uint64_t frame = engine().time().frameCount();
    // Uses the same clamping as params, so the position advances at the rate the device was given.
    const float rate = std::isfinite(pitch) ? std::clamp(pitch, 0.f, 3.f) : 1.f;
    // A clip assigned while another played stops the old one.
    if (state_ != State::Stopped && clip != current_) {
        stopVoice(voice_);
        state_ = State::Stopped;
        position_ = 0;
    }
    if (paused) return;
    // Sounds started this frame begin counting next frame, so a clip of n frames' length
    // reports playing on n frames.
    if (state_ == State::Playing && startFrame_ != frame) {
        position_ += dt * rate;
        const float len = current_->length();
        if (position_ >= len) {
            if (loop && len > 0) {
                // Carries the overshoot into the next round: a 2 s clip at 1.9 s advanced by 0.3 s
                // continues at 0.2 s. The device voice loops by itself and is not restarted.
                position_ = std::fmod(position_, len);
            } else {
                stopVoice(voice_);
                state_ = State::Stopped;
                position_ = 0;
            }
        }
    }
    if (state_ != State::Paused)
        for (OneShot& o : oneShots_)
            if (o.startFrame != frame) o.position += dt * rate;
    // Voices are stopped before the entries are erased, because the entry holds the only copy of
    // the voice id.
    for (OneShot& o : oneShots_)
        if (o.position >= o.clip->length()) stopVoice(o.voice);
    std::erase_if(oneShots_, [](const OneShot& o) { return o.position >= o.clip->length(); });
}

// Sends the current settings to every live voice, so changes to volume, pitch or the entity's
// position are heard without restarting. The module calls it after advance, when ended voices
// already have id 0.
void AudioSource::sync() {
    auto* m = module();
    if (!m) return;
    if (voice_) m->device().updateVoice(voice_, params(1, loop));
    for (OneShot& o : oneShots_)
        if (o.voice) m->device().updateVoice(o.voice, params(o.volumeScale, false));
}

AudioListener::AudioListener() = default;
AudioListener::~AudioListener() = default;

// Listeners are kept in the order they were enabled and the first active one is used, so disabling
// it hands over to the next.
void AudioListener::onEnable() {
    if (auto* m = engine().module<AudioModule>()) m->add(*this);
}
void AudioListener::onDisable() {
    if (auto* m = engine().module<AudioModule>()) m->remove(*this);
}

}  // namespace rs
