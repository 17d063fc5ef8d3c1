#pragma once
// Audio: clips from WAV files in content/sounds, sources and listeners, and the module that keeps
// a backend device in step with them. The playback state game code sees (playing, paused, the
// position in the clip, one-shots still sounding) is kept here on the engine side and advanced
// on real frame time, so the silent null device and OpenAL give the same answers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/module.h"
#include "platform/core/reflect.h"

namespace rs {

class Engine;
class Log;

// 16-bit PCM, mono or stereo, interleaved.
class AudioClip {
public:
    // Reads a RIFF/WAVE file of 16-bit PCM. Throws DataError saying what is wrong with it.
    static std::shared_ptr<const AudioClip> fromWav(const std::vector<uint8_t>& bytes,
                                                    const std::string& name);
    static std::shared_ptr<const AudioClip> fromSamples(std::string name, int sampleRate, int channels,
                                                        std::vector<int16_t> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    size_t frames() const { return channels_ ? samples_.size() / static_cast<size_t>(channels_) : 0; }
    float length() const {
        return sampleRate_ ? static_cast<float>(frames()) / static_cast<float>(sampleRate_) : 0;
    }
    const std::vector<int16_t>& samples() const { return samples_; }

private:
    std::string name_;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::vector<int16_t> samples_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

// content/sounds/NAME.wav, cached per engine once the audio module is installed. Throws
// DataError naming the file.
AudioClipRef loadAudioClip(Engine& engine, const std::string& name);

// Scene data: a sound's name (content/sounds/NAME.wav), or null for none.
template <>
struct FieldCodec<AudioClipRef> : FieldCodecCopyByValue<AudioClipRef> {
    static void read(const DataReader& j, AudioClipRef& v, ReadContext& c);
    static void write(const AudioClipRef& v, DataWriter& out, WriteContext&) {
        v ? out.value(v->name()) : out.null();
    }
};

// ---- backend seam ---------------------------------------------------------------------------

struct VoiceParams {
    float gain = 1;
    float pitch = 1;
    bool loop = false;
    bool spatial = false;  // positional; otherwise heard at the listener
    Vec3 position{0};
    float minDistance = 1, maxDistance = 500;
};

// A sound device: buffers of clip data and voices playing them. Ids are never 0; a voice id that
// the device no longer knows (the voice ended, or there was none free) is ignored.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual const char* name() const = 0;
    virtual uint32_t createBuffer(const AudioClip& clip) = 0;
    virtual uint32_t startVoice(uint32_t buffer, const VoiceParams& params, float offsetSeconds) = 0;
    virtual void updateVoice(uint32_t voice, const VoiceParams& params) = 0;
    virtual void pauseVoice(uint32_t voice, bool paused) = 0;
    virtual void stopVoice(uint32_t voice) = 0;
    virtual void setListener(const Vec3& position, const Vec3& forward, const Vec3& up, float gain) = 0;
    // Once per frame after the sources were synchronised.
    virtual void update() {}
    virtual size_t voiceCount() const = 0;
};

// A real backend registers a factory from its own folder; it returns null (and says why) when it
// cannot open a device.
using AudioDeviceFactory = std::unique_ptr<AudioDevice> (*)(std::string* why);
struct AudioDeviceRegistrar {
    AudioDeviceRegistrar(const char* name, AudioDeviceFactory factory);
};
std::unique_ptr<AudioDevice> makeNullAudioDevice();

// ---- components ---------------------------------------------------------------------------------

class AudioSource : public Component {
public:
    // Designer fields. Assigning another clip while one plays stops it.
    AudioClipRef clip;
    bool playOnAwake = true;
    bool loop = false;
    bool mute = false;
    float volume = 1;        // 0 to 1
    float pitch = 1;         // 0 to 3
    float spatialBlend = 0;  // 0: heard flat, 1: positional (the window build)
    float minDistance = 1, maxDistance = 500;

    AudioSource();
    ~AudioSource() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // The source's own clip, from its start.
    void play();
    void pause();
    void unPause();
    void stop();  // also silences its one-shots
    // The own clip is playing (not paused, not ended). One-shots do not count.
    bool isPlaying() const;
    bool isPaused() const { return state_ == State::Paused && clip == current_; }
    float time() const { return position_; }  // seconds into the own clip
    void setTime(float seconds);
    // Plays a clip on top of whatever the source plays; many can overlap.
    void playOneShot(const AudioClipRef& clip, float volumeScale = 1);
    size_t oneShotCount() const { return oneShots_.size(); }

    // The audio module's frame step.
    void advance(float dt, bool mixPaused);
    void sync();

private:
    enum class State { Stopped, Playing, Paused };
    struct OneShot {
        AudioClipRef clip;
        float volumeScale = 1;
        float position = 0;
        uint64_t startFrame = 0;
        uint32_t voice = 0;
    };
    VoiceParams params(float volumeScale, bool looping) const;
    void stopVoice(uint32_t& voice);
    class AudioModule* module() const;

    State state_ = State::Stopped;
    AudioClipRef current_;  // the clip the own voice was started with
    float position_ = 0;
    uint64_t startFrame_ = 0;
    uint32_t voice_ = 0;
    std::vector<OneShot> oneShots_;
    int moduleIndex_ = -1;
    friend class AudioModule;
};

// The ears of the scene. The first enabled listener is used; with none, nothing is heard.
class AudioListener : public Component {
public:
    AudioListener();
    ~AudioListener() override;
    void onEnable() override;
    void onDisable() override;

private:
    int moduleIndex_ = -1;
    friend class AudioModule;
};

// ---- the module ---------------------------------------------------------------------------------

class AudioModule : public EngineModule {
public:
    explicit AudioModule(std::unique_ptr<AudioDevice> device);
    ~AudioModule() override;
    void onRender(Engine& engine) override;

    AudioDevice& device() { return *device_; }
    AudioClipRef clip(Engine& engine, const std::string& name);
    uint32_t bufferFor(const AudioClipRef& clip);

    // Global listener volume (0 to 1) and pause: a paused mix keeps every source where it is.
    float volume() const { return volume_; }
    void setVolume(float v);
    bool paused() const { return paused_; }
    void setPaused(bool p);
    // The app in the background silences the mix too, without touching the game's own pause.
    void onPause(Engine& engine, bool paused) override;
    bool suspended() const { return suspended_; }
    bool mixPaused() const { return paused_ || suspended_; }
    AudioListener* activeListener() const;

    void add(AudioSource& s);
    void remove(AudioSource& s);
    void add(AudioListener& l);
    void remove(AudioListener& l);
    size_t sourceCount() const;

private:
    std::unique_ptr<AudioDevice> device_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    std::vector<std::pair<std::string, AudioClipRef>> clips_;
    std::vector<std::pair<AudioClipRef, uint32_t>> buffers_;  // keeps the clips alive
    float volume_ = 1;
    bool paused_ = false;
    bool suspended_ = false;
    bool walking_ = false;
    void pauseMix(bool wasPaused);
};

}  // namespace rs
