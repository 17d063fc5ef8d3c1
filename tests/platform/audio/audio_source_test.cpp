/*
 * Tests audio from the WAV bytes up to the components: clips are parsed from memory or loaded by
 * name, AudioSource plays them, and AudioModule passes the sound to an AudioDevice whose voice
 * count shows what still sounds. Most tests use short generated clips and step the engine's time
 * to just before and just after an expected end. The last one plays the same script on the OpenAL
 * and the null device and compares the visible state frame by frame.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace rs {
std::unique_ptr<AudioDevice> makeOpenALAudioDevice(std::string* why);
}

namespace {

using rs::AudioClip;
using rs::AudioSource;

// A 16-bit PCM WAV file in memory.
std::vector<uint8_t> wav(int rate, int channels, size_t frames, int bits = 16, bool withData = true) {
    std::vector<uint8_t> b;
    // WAV numbers are little-endian, so the lowest byte goes first whatever the byte order of the
    // host.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* s) { b.insert(b.end(), s, s + 4); };
    // A frame holds one sample per channel: 11025 stereo frames at 16 bits make 11025 * 2 * 2 =
    // 44100 bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(frames * static_cast<size_t>(channels) * (bits / 8));
    tag("RIFF");
    put32(36 + dataBytes);
    tag("WAVE");
    tag("LIST");  // an unrelated chunk first: readers must skip it
    // The chunk announces two bytes and the next call writes exactly those; a mismatch would make
    // a reader look for the next tag in the wrong place.
    put32(2);
    put16(0);
    tag("fmt ");
    put32(16);
    put16(1);
    put16(static_cast<uint16_t>(channels));
    put32(static_cast<uint32_t>(rate));
    // Byte rate, followed by the bytes per frame: 44100 Hz stereo at 16 bits gives 176400 and 4.
    put32(static_cast<uint32_t>(rate * channels * bits / 8));
    put16(static_cast<uint16_t>(channels * bits / 8));
    put16(static_cast<uint16_t>(bits));
    if (withData) {
        tag("data");
        put32(dataBytes);
        // Filler samples, wrapped to a byte by the cast; the tests look at lengths and states, not
        // at the sound.
        for (uint32_t i = 0; i < dataBytes; ++i) b.push_back(static_cast<uint8_t>(i * 7));
    }
    return b;
}

// Mono at 8000 Hz, so 0.5 s becomes 4000 frames; the cast drops any fraction of a frame.
rs::AudioClipRef clipOf(float seconds, const char* name = "tone") {
    const int rate = 8000;
    return AudioClip::fromWav(wav(rate, 1, static_cast<size_t>(seconds * rate)), name);
}

TEST(AudioClip, LengthComesFromTheHeader) {
    struct Case {
        int rate, channels;
        size_t frames;
        float seconds;
    } cases[] = {{22050, 1, 22050, 1.0f}, {44100, 2, 11025, 0.25f}, {8000, 1, 4000, 0.5f}};
    // Length is frames over rate, with channels left out: 11025 / 44100 = 0.25 s for the stereo
    // case. Counting samples instead would double it.
    for (const Case& c : cases) {
        auto clip = AudioClip::fromWav(wav(c.rate, c.channels, c.frames), "x");
        EXPECT_EQ(clip->frames(), c.frames);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_FLOAT_EQ(clip->length(), c.seconds);
    }
}

// Apart from the four loose bytes, each input differs from a playable file in one respect, so the
// message can be tied to that cause.
TEST(AudioClip, RejectsWhatItCannotPlay) {
    struct Bad {
        std::vector<uint8_t> bytes;
        const char* fragment;
    } cases[] = {
        {{'n', 'o', 'p', 'e'}, "not a RIFF/WAVE file"},
        {wav(8000, 1, 10, 8), "only 16-bit samples"},
        {wav(8000, 1, 10, 16, false), "no data chunk"},
        {wav(8000, 6, 10), "only mono or stereo"},
    };
    for (const Bad& b : cases) {
        try {
            AudioClip::fromWav(b.bytes, "bad");
            ADD_FAILURE() << b.fragment << ": accepted";
        } catch (const rs::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(b.fragment), std::string::npos) << e.what();
        }
    }
}

TEST(AudioClip, ProjectSoundsLoadWithTheirLengths) {
    rstest::TestEngine t;
    for (const char* name : {"shot_rifle", "casing_1", "footstep_1", "reload_ammo_left", "button_click",
                             "explosion_1", "music_loop"}) {
        auto clip = rs::loadAudioClip(t.engine(), name);
        std::ifstream in(std::string(ROTORSIEGE_CONTENT_DIR) + "/sounds/" + name + ".wav", std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Our generator writes a plain 44-byte header.
        const float expected =
            static_cast<float>(bytes.size() - 44) / 2.0f / static_cast<float>(clip->sampleRate());
        // The expected length takes two bytes per frame, which fits mono 16-bit files only. If the
        // file did not open, the size minus 44 would wrap to a huge number and fail the check.
        EXPECT_NEAR(clip->length(), expected, 1e-4f) << name;
        EXPECT_EQ(rs::loadAudioClip(t.engine(), name), clip) << "clips are cached";
    }
    EXPECT_NEAR(rs::loadAudioClip(t.engine(), "music_loop")->length(), 8.0f, 1e-3f);
}

// An engine with one speaker entity. The source pointer belongs to that entity and is good only
// while the entity lives, and audio() relies on the default options having installed the module.
struct Stage {
    rstest::TestEngine t;
    AudioSource* source = nullptr;
    Stage() {
        auto& e = t->createEntity("Speaker");
        source = e.addComponent<AudioSource>();
    }
    rs::AudioModule& audio() { return *t->module<rs::AudioModule>(); }
};

TEST(AudioSource, PlayPauseStopStateMachine) {
    Stage s;
    AudioSource& a = *s.source;
    a.clip = clipOf(0.5f);
    EXPECT_FALSE(a.isPlaying());
    a.play();
    EXPECT_TRUE(a.isPlaying());
    s.t.seconds(0.25);
    EXPECT_TRUE(a.isPlaying());
    EXPECT_NEAR(a.time(), 0.25f, 0.02f);
    a.pause();
    EXPECT_FALSE(a.isPlaying());
    EXPECT_TRUE(a.isPaused());
    s.t.seconds(1);
    EXPECT_NEAR(a.time(), 0.25f, 0.02f) << "a paused clip keeps its place";
    a.unPause();
    EXPECT_TRUE(a.isPlaying());
    // Time played is now 0.25 + 0.2 = 0.45 s, still inside the 0.5 s clip; the next 0.1 s passes
    // its end. The paused second must not count.
    s.t.seconds(0.2);
    EXPECT_TRUE(a.isPlaying());
    s.t.seconds(0.1);
    EXPECT_FALSE(a.isPlaying()) << "ended after its length";
    // A clip that ends by itself has to give its device voice back, without a call to stop.
    EXPECT_EQ(s.audio().device().voiceCount(), 0u);
    a.play();
    a.stop();
    EXPECT_FALSE(a.isPlaying());
    a.unPause();
    EXPECT_FALSE(a.isPlaying()) << "unpause does not revive a stopped source";
}

TEST(AudioSource, LoopMutePitchAndClipSwaps) {
    Stage s;
    AudioSource& a = *s.source;
    a.clip = clipOf(0.2f);
    a.loop = true;
    a.mute = true;
    a.play();
    s.t.seconds(1);
    EXPECT_TRUE(a.isPlaying()) << "a muted loop still plays";
    // Clearing loop lets the current pass finish, which takes at most 0.2 s, so 0.25 s is enough.
    a.loop = false;
    s.t.seconds(0.25);
    EXPECT_FALSE(a.isPlaying());

    a.mute = false;
    a.pitch = 2;
    a.clip = clipOf(0.5f);
    a.play();
    // At pitch 2 the 0.5 s clip lasts 0.25 s: it sounds at 0.2 s and is over at 0.3 s.
    s.t.seconds(0.2);
    EXPECT_TRUE(a.isPlaying());
    s.t.seconds(0.1);
    EXPECT_FALSE(a.isPlaying()) << "twice the pitch, half the time";

    a.pitch = 1;
    a.play();
    a.clip = clipOf(0.5f, "other");
    EXPECT_FALSE(a.isPlaying()) << "assigning another clip stops the old one";
    // isPlaying changes with the assignment itself, while the voice count is checked only after
    // one frame.
    s.t.frames(1);
    EXPECT_EQ(s.audio().device().voiceCount(), 0u);
    a.play();
    a.setEnabled(false);
    EXPECT_FALSE(a.isPlaying()) << "a disabled source is silent";
    a.setEnabled(true);
    a.play();
    a.clip = nullptr;
    EXPECT_FALSE(a.isPlaying());
}

TEST(AudioSource, OneShotsOverlapAndLeaveTheOwnClipAlone) {
    Stage s;
    AudioSource& a = *s.source;
    auto shot = clipOf(0.3f, "shot");
    // This shot ends at 0.3 s and the two started at 0.1 s end at 0.4 s, so the checks at 0.35 and
    // 0.45 s find two and then none.
    a.playOneShot(shot, 1);
    s.t.seconds(0.1);
    a.playOneShot(shot, 0.5f);
    a.playOneShot(shot, 0.25f);
    EXPECT_EQ(a.oneShotCount(), 3u);
    EXPECT_EQ(s.audio().device().voiceCount(), 3u);
    EXPECT_FALSE(a.isPlaying()) << "one-shots are not the source's own clip";
    s.t.seconds(0.25);
    EXPECT_EQ(a.oneShotCount(), 2u) << "the first ended, the later two still sound";
    s.t.seconds(0.1);
    EXPECT_EQ(a.oneShotCount(), 0u);
    a.playOneShot(shot);
    a.stop();
    EXPECT_EQ(a.oneShotCount(), 0u) << "stop silences one-shots too";
    EXPECT_EQ(s.audio().device().voiceCount(), 0u);
}

TEST(AudioSource, GlobalPauseFreezesEveryClock) {
    Stage s;
    AudioSource& a = *s.source;
    a.clip = clipOf(0.5f);
    a.play();
    // Unlike pause() on a source, the global pause leaves isPlaying true and only holds the clock.
    s.audio().setPaused(true);
    s.t.seconds(1);
    EXPECT_TRUE(a.isPlaying());
    EXPECT_NEAR(a.time(), 0.0f, 1e-6f);
    s.audio().setPaused(false);
    s.t.seconds(0.6);
    EXPECT_FALSE(a.isPlaying());
    // Real time, not game time: a paused game clock does not hold sounds.
    s.t->time().setTimeScale(0);
    a.play();
    // The 40 frames have to add up to more than the clip's 0.5 s.
    s.t.frames(40);
    EXPECT_FALSE(a.isPlaying());
}

// The app's stay in the background silences the mix on top of the game's own pauses: coming
// back restores exactly what the game had paused, no more.
TEST(AudioSource, BackgroundPauseKeepsTheGamesOwnPauses) {
    Stage s;
    AudioSource& playing = *s.source;
    AudioSource& held = *s.t->createEntity("Held").addComponent<AudioSource>();
    // Two seconds is far more than the test plays, so neither clip can end and be mistaken for a
    // paused one.
    playing.clip = clipOf(2.0f);
    held.clip = clipOf(2.0f, "held");
    playing.play();
    held.play();
    s.t.frames(6, 0.05f);
    held.pause();
    const float at = playing.time();
    s.t->enterBackground();
    EXPECT_TRUE(s.audio().mixPaused());
    EXPECT_FALSE(s.audio().paused()) << "the game's own pause flag is left alone";
    s.t.frames(20, 0.05f);
    // Compared exactly, since the clock must not move at all in the background.
    EXPECT_EQ(playing.time(), at);
    s.t->enterForeground();
    s.t.frames(2, 0.05f);  // the first frame back is dropped
    EXPECT_NEAR(playing.time(), at + 0.05f, 1e-4f);
    EXPECT_TRUE(held.isPaused()) << "a source the game paused stays paused";

    s.audio().setPaused(true);
    // No frame runs between these calls, so the pause state has to be right as soon as they
    // return.
    s.t->enterBackground();
    s.t->enterForeground();
    EXPECT_TRUE(s.audio().mixPaused()) << "a mix the game paused stays paused";
    s.audio().setPaused(false);
    EXPECT_FALSE(s.audio().mixPaused());
}

TEST(AudioSource, SceneDataLoadsClipsByNameAndPlaysOnAwake) {
    rstest::TestEngine t;
    t.loadScene(R"({"entities": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "music_loop", "loop": true, "volume": 0.5}]},
      {"name": "Quiet", "components": [{"type": "AudioSource", "clip": "button_click", "playOnAwake": false}]},
      {"name": "Ears", "components": [{"type": "AudioListener"}]}
    ]})");
    auto* music = t->find("Music")->getComponent<AudioSource>();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(t->find("Quiet")->getComponent<AudioSource>()->isPlaying());
    // The copy must refer to the same clip as its source entity.
    auto& copy = t->instantiate(*t->find("Quiet"));
    EXPECT_EQ(copy.getComponent<AudioSource>()->clip, t->find("Quiet")->getComponent<AudioSource>()->clip);
    auto* audio = t->module<rs::AudioModule>();
    auto* ears = t->find("Ears")->getComponent<rs::AudioListener>();
    EXPECT_EQ(audio->activeListener(), ears);
    ears->setEnabled(false);
    EXPECT_EQ(audio->activeListener(), nullptr) << "a switched-off listener hears nothing";

    std::string error;
    EXPECT_FALSE(t->scenes().loadFromText(
        "T", R"({"entities": [{"name": "S", "components": [{"type": "AudioSource", "clip": "nope"}]}]})",
        &error));
    // The message has to name both the file that was looked for and, below, the field that asked
    // for it.
    EXPECT_NE(error.find("sounds/nope.wav: cannot open"), std::string::npos) << error;
    EXPECT_NE(error.find(".clip"), std::string::npos) << error;
}

TEST(AudioOpenAL, SilentDeviceGivesTheSameObservableState) {
    // No sound card on build machines: OpenAL Soft's null driver still runs the whole path.
    setenv("ALSOFT_DRIVERS", "null", 0);
    // The last argument of setenv is 0, so a driver already chosen in the environment is kept.
    std::string why;
    auto probe = rs::makeOpenALAudioDevice(&why);
    if (!probe) GTEST_SKIP() << "OpenAL could not open a device: " << why;
    // Closes the trial device before the runs open their own.
    probe.reset();

    auto run = [](std::unique_ptr<rs::AudioDevice> device) {
        // Default modules stay out so that the AudioModule added next uses the device under test;
        // the project is loaded because the clip is found by name.
        rstest::TestEngine t({.loadProject = true, .installModules = false});
        t->addModule<rs::AudioModule>(std::move(device));
        auto& e = t->createEntity("Speaker");
        auto* a = e.addComponent<AudioSource>();
        a->spatialBlend = 1;
        a->clip = rs::loadAudioClip(t.engine(), "shot_rifle");
        std::vector<int> trace;
        a->play();
        a->playOneShot(a->clip, 0.5f);
        for (int i = 0; i < 30; ++i) {
            t.frames(1);
            // Tens digit for the own clip, ones digit for the one-shots: 11 is both sounding, 1 is
            // a one-shot alone.
            trace.push_back(a->isPlaying() * 10 + static_cast<int>(a->oneShotCount()));
            // The state is recorded before this call, so a pause at i = 5 first shows in entry 6,
            // and the unpause at 8 in entry 9.
            if (i == 5) a->pause();
            if (i == 8) a->unPause();
        }
        return trace;
    };
    std::string none;
    EXPECT_EQ(run(rs::makeOpenALAudioDevice(&none)), run(rs::makeNullAudioDevice()));

    auto device = rs::makeOpenALAudioDevice(&none);
    ASSERT_TRUE(device);
    auto clip = clipOf(0.2f);
    uint32_t buffer = device->createBuffer(*clip);
    ASSERT_NE(buffer, 0u);
    uint32_t voice = device->startVoice(buffer, {}, 0);
    EXPECT_EQ(device->voiceCount(), 1u);
    device->stopVoice(voice);
    EXPECT_EQ(device->voiceCount(), 0u);
}

}  // namespace
