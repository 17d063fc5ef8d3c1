// The OpenAL Soft device. Voices are AL sources taken from a pool; a voice that ends on its own is
// given back to the pool in update(), and its id is then simply unknown.
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio.h"

namespace rs {

namespace {

// Enough for a busy firefight; past this, new voices are silent (the engine side still counts
// them, so game logic does not change).
constexpr size_t kMaxSources = 64;

class OpenALDevice : public AudioDevice {
public:
    OpenALDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    }
    ~OpenALDevice() override {
        for (auto& [id, source] : voices_) alDeleteSources(1, &source);
        if (!free_.empty()) alDeleteSources(static_cast<ALsizei>(free_.size()), free_.data());
        if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    const char* name() const override { return "openal"; }

    uint32_t createBuffer(const AudioClip& clip) override {
        ALuint b = 0;
        alGetError();
        alGenBuffers(1, &b);
        if (alGetError() != AL_NO_ERROR) return 0;
        const ALenum format = clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(b, format, clip.samples().data(),
                     static_cast<ALsizei>(clip.samples().size() * sizeof(int16_t)), clip.sampleRate());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b);
            return 0;
        }
        buffers_.push_back(b);
        return b;
    }

    uint32_t startVoice(uint32_t buffer, const VoiceParams& p, float offset) override {
        if (!buffer) return 0;
        ALuint s = takeSource();
        if (!s) return 0;
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        apply(s, p);
        if (offset > 0) alSourcef(s, AL_SEC_OFFSET, offset);
        alSourcePlay(s);
        const uint32_t id = ++nextVoice_;
        voices_[id] = s;
        return id;
    }

    void updateVoice(uint32_t voice, const VoiceParams& p) override {
        if (ALuint s = find(voice)) apply(s, p);
    }

    void pauseVoice(uint32_t voice, bool paused) override {
        ALuint s = find(voice);
        if (!s) return;
        ALint state = 0;
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING)
            alSourcePause(s);
        else if (!paused && state == AL_PAUSED)
            alSourcePlay(s);
    }

    void stopVoice(uint32_t voice) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        release(it->second);
        voices_.erase(it);
    }

    void setListener(const Vec3& pos, const Vec3& forward, const Vec3& up, float gain) override {
        alListener3f(AL_POSITION, pos.x, pos.y, pos.z);
        // OpenAL looks down -z in a right-handed frame; our forward is +z with x to the right, so
        // the mirrored forward keeps left and right where the player expects them.
        const ALfloat orientation[6] = {-forward.x, -forward.y, -forward.z, up.x, up.y, up.z};
        alListenerfv(AL_ORIENTATION, orientation);
        alListenerf(AL_GAIN, gain);
    }

    void update() override {
        for (auto it = voices_.begin(); it != voices_.end();) {
            ALint state = 0;
            alGetSourcei(it->second, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED) {
                release(it->second);
                it = voices_.erase(it);
            } else {
                ++it;
            }
        }
    }

    size_t voiceCount() const override { return voices_.size(); }

private:
    ALuint find(uint32_t voice) const {
        auto it = voices_.find(voice);
        return it == voices_.end() ? 0 : it->second;
    }

    ALuint takeSource() {
        if (!free_.empty()) {
            ALuint s = free_.back();
            free_.pop_back();
            return s;
        }
        if (voices_.size() >= kMaxSources) return 0;
        ALuint s = 0;
        alGetError();
        alGenSources(1, &s);
        return alGetError() == AL_NO_ERROR ? s : 0;
    }

    void release(ALuint s) {
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
        free_.push_back(s);
    }

    static void apply(ALuint s, const VoiceParams& p) {
        alSourcef(s, AL_GAIN, p.gain);
        // OpenAL needs a pitch above 0; 0 is as slow as it goes.
        alSourcef(s, AL_PITCH, std::max(p.pitch, 0.01f));
        alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        if (p.spatial) {
            alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
            alSource3f(s, AL_POSITION, p.position.x, p.position.y, p.position.z);
            alSourcef(s, AL_REFERENCE_DISTANCE, p.minDistance);
            alSourcef(s, AL_MAX_DISTANCE, p.maxDistance);
        } else {
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(s, AL_POSITION, 0, 0, 0);
        }
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::vector<ALuint> buffers_;
    std::vector<ALuint> free_;
    std::unordered_map<uint32_t, ALuint> voices_;
    uint32_t nextVoice_ = 0;
};

std::unique_ptr<AudioDevice> makeOpenAL(std::string* why) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        if (why) *why = "alcOpenDevice found no sound device; ALSOFT_DRIVERS=null gives a silent one";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (why) *why = "alcCreateContext failed";
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<OpenALDevice>(device, context);
}

const AudioDeviceRegistrar kOpenAL("openal", &makeOpenAL);

}  // namespace

// For tests of this backend: the device itself, without the module's fallback.
std::unique_ptr<AudioDevice> makeOpenALAudioDevice(std::string* why) {
    return makeOpenAL(why);
}

}  // namespace rs
