/*
 * Plays one-shot effects and music through a single audio source, and keeps the mute and music
 * choices in the settings store. The first instance to awake persists across scenes, and start
 * applies the stored mute choice to its source. Muting leaves musicState alone, while the music
 * preference pauses and resumes by moving between its states. Effects run as routines that limit
 * how many plays of one sound overlap.
 */
#include "game/menus/sound_manager.h"

#include <algorithm>

#include "game/common/messages.h"
#include "platform/core/engine.h"

namespace rs {

void FieldCodec<game::Tovek::SoundManager::Sound>::read(const DataReader& j,
                                                        game::Tovek::SoundManager::Sound& v, ReadContext& c) {
    // A bare name or null sets the clip alone and leaves simultaneousPlayCount as it was.
    if (j.isNull() || j.isString()) {
        FieldCodec<AudioClipRef>::read(j, v.clip, c);
        return;
    }
    if (!j.isObject()) j.expected("a sound: {\"clip\": name}");
    j.forEachMember([&](const std::string& key, const DataReader& value) {
        if (key == "clip")
            FieldCodec<AudioClipRef>::read(value, v.clip, c);
        else if (key == "simultaneousPlayCount")
            FieldCodec<int>::read(value, v.simultaneousPlayCount, c);
        else
            value.fail("unknown key (a sound has clip and simultaneousPlayCount)");
    });
}

void FieldCodec<game::Tovek::SoundManager::Sound>::write(const game::Tovek::SoundManager::Sound& v,
                                                         DataWriter& out, WriteContext& c) {
    // Writes the object form even for a sound that was read from a bare name; read accepts both.
    out.beginObject().key("clip");
    FieldCodec<AudioClipRef>::write(v.clip, out, c);
    out.member("simultaneousPlayCount", v.simultaneousPlayCount).endObject();
}

}  // namespace rs

namespace game::Tovek {

RS_COMPONENT(SoundManager, "Tovek.SoundManager") {
    t.field("maxSimultaneousSounds", &SoundManager::maxSimultaneousSounds);
    t.field("background", &SoundManager::background);
    t.field("button", &SoundManager::button);
    t.field("coin", &SoundManager::coin);
    t.field("place", &SoundManager::place);
    t.field("placeUp", &SoundManager::placeUp);
    t.field("gameOver", &SoundManager::gameOver);
    t.field("tick", &SoundManager::tick);
    t.field("rewarded", &SoundManager::rewarded);
    t.field("audioSource", &SoundManager::audioSource);
    t.field("musicState", &SoundManager::musicState);
    t.message(msg::ToggleMute, &SoundManager::ToggleMute);
    t.message(msg::ToggleMusic, &SoundManager::ToggleMusic);
    t.message(msg::SetMute, &SoundManager::SetMute);
    t.message(msg::PauseMusic, &SoundManager::PauseMusic);
    t.message(msg::ResumeMusic, &SoundManager::ResumeMusic);
    t.message(msg::StopMusic, &SoundManager::StopMusic);
    t.message(msg::PlayButtonSound, &SoundManager::PlayButtonSound);
    t.message(msg::PlayBackgroundMusic, &SoundManager::PlayBackgroundMusic);
}

int SoundManager::StatusEvent::subscribe(Handler handler) {
    int token = next_++;
    handlers_.emplace_back(token, std::move(handler));
    return token;
}

void SoundManager::StatusEvent::unsubscribe(int token) {
    std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
}

void SoundManager::StatusEvent::raise(bool value) const {
    // Iterating a copy lets a handler subscribe or unsubscribe during the call. One removed midway
    // is still called in this round.
    auto handlers = handlers_;
    for (const auto& [token, handler] : handlers)
        if (handler) handler(value);
}

void SoundManager::awake() {
    if (!Instance) {
        Instance = this;
        engine().dontDestroyOnLoad(entity());
        // Replaces any audioSource set through the field with the one found on this entity.
        audioSource = getComponent<rs::AudioSource>();
    } else if (Instance.get() != this) {
        engine().destroyImmediate(entity());
    }
}

void SoundManager::start() {
    SetMute(IsMuted());
}

void SoundManager::onDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

bool SoundManager::IsMuted() {
    return engine().settings().getInt(MUTE_PREFERENCE_KEY, UN_MUTED) == MUTED;
}

void SoundManager::SetMute(bool isMuted) {
    // Touches only the source. The preference is written by ToggleMute, so a mute set through this
    // method alone is not remembered.
    if (rs::AudioSource* source = audioSource.get()) source->mute = isMuted;
}

void SoundManager::ToggleMute() {
    bool muted = !IsMuted();
    engine().settings().setInt(MUTE_PREFERENCE_KEY, muted ? MUTED : UN_MUTED);
    // The preference is stored before handlers run, so one that calls IsMuted() gets the new
    // value; the source itself changes only afterwards.
    if (!MuteStatusChanged.empty()) MuteStatusChanged.raise(muted);
    SetMute(muted);
}

bool SoundManager::IsMusicOff() {
    return engine().settings().getInt(MUSIC_PREFERENCE_KEY, MUSIC_ON) == MUSIC_OFF;
}

void SoundManager::ToggleMusic() {
    // The event's value means "music is on", the opposite sense to IsMusicOff.
    if (!IsMusicOff()) {
        engine().settings().setInt(MUSIC_PREFERENCE_KEY, MUSIC_OFF);
        if (musicState == Playing) PauseMusic();
        if (!MusicStatusChanged.empty()) MusicStatusChanged.raise(false);
    } else {
        engine().settings().setInt(MUSIC_PREFERENCE_KEY, MUSIC_ON);
        // Only a paused track resumes. If the state is Stopped, turning music on plays nothing
        // until PlayMusic is called again.
        if (musicState == Paused) ResumeMusic();
        if (!MusicStatusChanged.empty()) MusicStatusChanged.raise(true);
    }
}

// The routine keeps this reference until it ends, so pass a long-lived Sound such as a field, not
// a local variable.
void SoundManager::PlaySound(Sound& sound, bool autoScaleVolume, float maxVolumeScale) {
    startRoutine(CRPlaySound(sound, autoScaleVolume, maxVolumeScale));
}

rs::Routine SoundManager::CRPlaySound(Sound& sound, bool autoScaleVolume, float maxVolumeScale) {
    // At the limit a request is dropped, not queued: with a limit of 3, a fourth overlapping play
    // is silent.
    if (sound.simultaneousPlayCount >= maxSimultaneousSounds) co_return;
    ++sound.simultaneousPlayCount;
    // Gives the count back however the routine ends: a routine stopped early (its entity
    // switched off) must not leave the sound counted as playing for good.
    struct Release {
        Sound& s;
        ~Release() { --s.simultaneousPlayCount; }
    } release{sound};
    float volume = maxVolumeScale;
    // The count already includes this play, so overlapping plays get quieter: with maxVolumeScale
    // 0.9, the first plays at 0.9, the second at 0.45 and the third at 0.3. The test also prevents
    // division by zero, since the count can be loaded from data and may start negative.
    if (autoScaleVolume && sound.simultaneousPlayCount >= 1)
        volume /= static_cast<float>(sound.simultaneousPlayCount);
    float length = sound.clip ? sound.clip->length() : 0.0f;
    if (rs::AudioSource* source = audioSource.get()) source->playOneShot(sound.clip, volume);
    // The count is held for 70% of the clip, so a 2-second sound gives it back after 1.4 seconds
    // and a new play may overlap its tail. Without a clip the wait is zero seconds.
    co_await rs::Seconds(0.7 * length);
}

void SoundManager::PlayMusic(const Sound& music, bool loop) {
    // A request made while music is off is not remembered: clip and musicState stay as they were.
    if (IsMusicOff()) return;
    if (rs::AudioSource* source = audioSource.get()) {
        source->clip = music.clip;
        source->loop = loop;
        source->play();
    }
    musicState = Playing;
}

void SoundManager::PauseMusic() {
    // Only Playing may become Paused; otherwise pausing a stopped track would let ResumeMusic mark
    // it as Playing.
    if (musicState != Playing) return;
    if (rs::AudioSource* source = audioSource.get()) source->pause();
    musicState = Paused;
}

void SoundManager::ResumeMusic() {
    if (musicState != Paused) return;
    if (rs::AudioSource* source = audioSource.get()) source->unPause();
    musicState = Playing;
}

void SoundManager::StopMusic() {
    if (rs::AudioSource* source = audioSource.get()) source->stop();
    // From Stopped, neither ResumeMusic nor ToggleMusic starts the track again; that takes a new
    // PlayMusic.
    musicState = Stopped;
}

}  // namespace game::Tovek
