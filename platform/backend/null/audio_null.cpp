// The silent device of headless runs: it hands out ids and remembers which voices exist, so the
// engine side behaves exactly as with a sound card.
#include <algorithm>

#include "platform/audio/audio.h"

namespace rs {

namespace {
class NullAudioDevice : public AudioDevice {
public:
    const char* name() const override { return "null"; }
    uint32_t createBuffer(const AudioClip&) override { return ++nextBuffer_; }
    uint32_t startVoice(uint32_t buffer, const VoiceParams&, float) override {
        if (!buffer) return 0;
        voices_.push_back(++nextVoice_);
        return nextVoice_;
    }
    void updateVoice(uint32_t, const VoiceParams&) override {}
    void pauseVoice(uint32_t, bool) override {}
    void stopVoice(uint32_t voice) override { std::erase(voices_, voice); }
    void setListener(const Vec3&, const Vec3&, const Vec3&, float) override {}
    size_t voiceCount() const override { return voices_.size(); }

private:
    uint32_t nextBuffer_ = 0, nextVoice_ = 0;
    std::vector<uint32_t> voices_;
};
}  // namespace

std::unique_ptr<AudioDevice> makeNullAudioDevice() {
    return std::make_unique<NullAudioDevice>();
}

}  // namespace rs
