// The sound manager: stored preferences, the overlap cap with its volume steps, and the music
// state machine.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/menus/sound_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace {

using game::Tovek::SoundManager;

// A silent device that remembers the gain of every voice it was asked to start.
class RecordingDevice : public rs::AudioDevice {
public:
    // The device only borrows the vector, which must outlive it. The fixture declares gains before
    // te, so the engine and its device go first.
    explicit RecordingDevice(std::vector<float>* gains) : gains_(gains) {}
    const char* name() const override { return "recording"; }
    // Counting up before returning makes the first id 1, so 0 is never handed out as a buffer or a
    // voice.
    uint32_t createBuffer(const rs::AudioClip&) override { return ++buffers_; }
    uint32_t startVoice(uint32_t, const rs::VoiceParams& p, float) override {
        gains_->push_back(p.gain);
        return ++voices_;
    }
    void updateVoice(uint32_t, const rs::VoiceParams&) override {}
    void pauseVoice(uint32_t, bool) override {}
    void stopVoice(uint32_t) override {}
    void setListener(const rs::Vec3&, const rs::Vec3&, const rs::Vec3&, float) override {}
    size_t voiceCount() const override { return 0; }

private:
    std::vector<float>* gains_;
    uint32_t buffers_ = 0, voices_ = 0;
};

const char* kScene = R"({"entities": [{"name": "Sounds", "components": [
    {"type": "AudioSource", "playOnAwake": false},
    {"type": "Tovek.SoundManager", "tick": "ui_tick", "background": {"clip": "music_loop"}}]}]})";

class SoundManagerTest : public ::testing::Test {
protected:
    // Every boot() in a test shares this directory, which is how a second run finds the
    // preferences stored by the first.
    std::string dataDir = rstest::tempDir("sound-data");
    std::vector<float> gains;
    std::unique_ptr<rstest::TestEngine> te;

    // Starts a new run of the game. The old engine is destroyed before the new one opens the same
    // data directory, so references from an earlier boot() are dead afterwards. The default
    // modules are left out so that the recording device is the one behind the audio module.
    // Recorded gains are kept across runs.
    SoundManager& boot() {
        te.reset();
        te = std::make_unique<rstest::TestEngine>(
            rstest::TestEngineOptions{.installModules = false, .dataDir = dataDir});
        te->engine().addModule<rs::AudioModule>(std::make_unique<RecordingDevice>(&gains));
        te->loadScene(kScene);
        te->frames(1);
        return *SoundManager::Instance;
    }
    rs::AudioSource& source() { return *SoundManager::Instance->audioSource; }
};

TEST_F(SoundManagerTest, PreferencesDefaultToSoundAndMusicOnAndPersist) {
    SoundManager& first = boot();
    EXPECT_FALSE(first.IsMuted());
    EXPECT_FALSE(first.IsMusicOff());
    EXPECT_FALSE(source().mute);

    std::vector<bool> muteEvents, musicEvents;
    // The events are static and the handlers capture local vectors, so both must be unsubscribed
    // before the test ends.
    int m = SoundManager::MuteStatusChanged.subscribe([&](bool v) { muteEvents.push_back(v); });
    int n = SoundManager::MusicStatusChanged.subscribe([&](bool v) { musicEvents.push_back(v); });
    first.ToggleMute();
    first.ToggleMusic();
    SoundManager::MuteStatusChanged.unsubscribe(m);
    SoundManager::MusicStatusChanged.unsubscribe(n);
    // The two events have opposite senses: the first carries true when sound becomes muted, the
    // second carries false when music is switched off.
    EXPECT_EQ(muteEvents, std::vector<bool>{true});
    EXPECT_EQ(musicEvents, std::vector<bool>{false});
    EXPECT_TRUE(source().mute);

    SoundManager& next = boot();  // the next run
    EXPECT_TRUE(next.IsMuted());
    EXPECT_TRUE(next.IsMusicOff());
    EXPECT_TRUE(source().mute) << "the stored mute applies on the first frame";
    next.ToggleMute();
    EXPECT_FALSE(source().mute);
    EXPECT_EQ(te->engine().settings().getInt(SoundManager::MUTE_PREFERENCE_KEY), SoundManager::UN_MUTED);
}

TEST_F(SoundManagerTest, OverlappingPlaysAreCappedAndGetQuieter) {
    SoundManager& s = boot();
    // No frame runs between the plays, so all of them overlap. The n-th play gets 0.9 / n: 0.9,
    // 0.45, 0.3 and so on down to about 0.129 for the seventh.
    for (int i = 0; i < 8; ++i) s.PlaySound(s.tick, true, 0.9f);
    ASSERT_EQ(gains.size(), 7u) << "the eighth play is dropped";
    for (size_t i = 0; i < gains.size(); ++i) EXPECT_FLOAT_EQ(gains[i], 0.9f / static_cast<float>(i + 1));
    EXPECT_EQ(s.tick.simultaneousPlayCount, 7);

    // A play stops counting after 0.7 of its clip's length, and the extra 0.05 s steps past that
    // moment. For a clip of one second the wait is 0.75 s.
    te->seconds(0.7 * s.tick.clip->length() + 0.05);
    EXPECT_EQ(s.tick.simultaneousPlayCount, 0);
    s.PlaySound(s.tick, false, 0.5f);
    EXPECT_FLOAT_EQ(gains.back(), 0.5f) << "without auto-scaling every play gets the full scale";
}

TEST_F(SoundManagerTest, MusicFollowsItsStatesAndThePreference) {
    SoundManager& s = boot();
    s.ToggleMusic();  // off while stopped: stored, still stopped
    EXPECT_TRUE(s.IsMusicOff());
    EXPECT_EQ(s.musicState, SoundManager::Stopped);
    s.PlayMusic(s.background, true);
    EXPECT_EQ(s.musicState, SoundManager::Stopped);
    EXPECT_FALSE(source().isPlaying());

    s.ToggleMusic();
    s.PlayMusic(s.background, true);
    EXPECT_EQ(s.musicState, SoundManager::Playing);
    EXPECT_TRUE(source().isPlaying());
    EXPECT_TRUE(source().loop);
    s.ResumeMusic();  // not paused: nothing
    EXPECT_EQ(s.musicState, SoundManager::Playing);
    // Switching music off while it plays pauses it rather than stopping it, so the next toggle can
    // resume. Only StopMusic leads back to Stopped, here from the paused state.
    s.ToggleMusic();
    EXPECT_EQ(s.musicState, SoundManager::Paused);
    EXPECT_TRUE(source().isPaused());
    s.ToggleMusic();
    EXPECT_EQ(s.musicState, SoundManager::Playing);
    EXPECT_TRUE(source().isPlaying());
    s.PauseMusic();
    s.StopMusic();
    EXPECT_EQ(s.musicState, SoundManager::Stopped);
    EXPECT_FALSE(source().isPlaying());
}

}  // namespace
