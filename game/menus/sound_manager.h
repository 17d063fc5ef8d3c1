#pragma once
// The interface sounds and the background music: one persistent player with one audio source,
// a cap on how many copies of one sound overlap, and the player's two stored preferences (sound
// muted, music on).
#include <functional>
#include <utility>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/component.h"

namespace game::Tovek {

class SoundManager : public rs::Component {
public:
    // A sound as the scene sets it, with the number of its plays still counted as running.
    struct Sound {
        rs::AudioClipRef clip;
        int simultaneousPlayCount = 0;
    };

    enum PlayingState : int { Playing = 0, Paused = 1, Stopped = 2 };

    static constexpr const char* MUTE_PREFERENCE_KEY = "MutePreference";
    static constexpr int MUTED = 1;
    static constexpr int UN_MUTED = 0;
    static constexpr const char* MUSIC_PREFERENCE_KEY = "MusicPreference";
    static constexpr int MUSIC_OFF = 0;
    static constexpr int MUSIC_ON = 1;

    class StatusEvent {
    public:
        using Handler = std::function<void(bool)>;
        int subscribe(Handler handler);
        void unsubscribe(int token);
        void raise(bool value) const;
        bool empty() const { return handlers_.empty(); }

    private:
        std::vector<std::pair<int, Handler>> handlers_;
        int next_ = 1;
    };

    static inline rs::Ref<SoundManager> Instance;
    static StatusEvent MuteStatusChanged;   // argument: now muted
    static StatusEvent MusicStatusChanged;  // argument: music now on

    int maxSimultaneousSounds = 7;
    Sound background, button, coin, place, placeUp, gameOver, tick, rewarded;
    rs::Ref<rs::AudioSource> audioSource;
    PlayingState musicState = Stopped;

    bool IsMuted();
    void SetMute(bool isMuted);  // the source only; the preference is left as stored
    void ToggleMute();
    bool IsMusicOff();
    void ToggleMusic();
    // Plays the sound once on top of whatever plays. `sound` must outlive the play (the
    // manager's own Sound fields do).
    void PlaySound(Sound& sound, bool autoScaleVolume = true, float maxVolumeScale = 1);
    void PlayMusic(const Sound& music, bool loop = true);
    void PauseMusic();
    void ResumeMusic();
    void StopMusic();

    // Button-friendly forms of the two plays most screens want.
    void PlayButtonSound() { PlaySound(button); }
    void PlayBackgroundMusic() { PlayMusic(background, true); }

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    rs::Routine CRPlaySound(Sound& sound, bool autoScaleVolume, float maxVolumeScale);
};

inline SoundManager::StatusEvent SoundManager::MuteStatusChanged;
inline SoundManager::StatusEvent SoundManager::MusicStatusChanged;

}  // namespace game::Tovek

namespace rs {
// {"clip": "tick", "simultaneousPlayCount": 0}; a bare sound name or null set only the clip.
template <>
struct FieldCodec<game::Tovek::SoundManager::Sound> {
    static void read(const DataReader& j, game::Tovek::SoundManager::Sound& v, ReadContext& c);
    static void write(const game::Tovek::SoundManager::Sound& v, DataWriter& out, WriteContext& c);
    static void copy(const game::Tovek::SoundManager::Sound& src, game::Tovek::SoundManager::Sound& dst,
                     CopyContext&) {
        dst = src;
    }
};
}  // namespace rs
