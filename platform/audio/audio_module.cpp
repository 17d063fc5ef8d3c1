// The audio module: picks a device, advances every source on real frame time and keeps the
// device's voices and listener in step, in the frame's render slot (after late update, so the
// listener and the sources are where this frame left them).
#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"

namespace rs {

namespace {
struct Factory {
    std::string name;
    AudioDeviceFactory make;
};
// Process-wide like the module installers: filled before main, read-only afterwards.
std::vector<Factory>& factories() {
    static std::vector<Factory> list;
    return list;
}

void installAudio(Engine& engine, const ModuleOptions& options) {
    std::unique_ptr<AudioDevice> device;
    if (!options.headless) {
        for (const Factory& f : factories()) {
            std::string why;
            device = f.make(&why);
            if (device) break;
            engine.log().warning("audio: {} has no device ({}); sounds play silently", f.name, why);
        }
    }
    if (!device) device = makeNullAudioDevice();
    engine.addModule<AudioModule>(std::move(device));
}
const ModuleInstallerRegistrar kAudioInstaller(40, "audio", &installAudio);

template <class T>
void addTo(std::vector<T*>& list, T& item, int& index) {
    if (index >= 0) return;
    index = static_cast<int>(list.size());
    list.push_back(&item);
}
}  // namespace

AudioDeviceRegistrar::AudioDeviceRegistrar(const char* name, AudioDeviceFactory factory) {
    factories().push_back({name, factory});
}

namespace detail {
AudioClipRef readClipFile(Engine& engine, const std::string& name);
}

AudioModule::AudioModule(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {
    if (!device_) device_ = makeNullAudioDevice();
}

AudioModule::~AudioModule() {
    // Entities are gone by now (the engine destroys them before its modules); drop what is left.
    for (AudioSource* s : sources_)
        if (s) s->moduleIndex_ = -1;
    for (AudioListener* l : listeners_)
        if (l) l->moduleIndex_ = -1;
}

AudioClipRef AudioModule::clip(Engine& engine, const std::string& name) {
    for (auto& [n, c] : clips_)
        if (n == name) return c;
    AudioClipRef c = detail::readClipFile(engine, name);
    clips_.emplace_back(name, c);
    return c;
}

uint32_t AudioModule::bufferFor(const AudioClipRef& clip) {
    for (auto& [c, id] : buffers_)
        if (c == clip) return id;
    uint32_t id = device_->createBuffer(*clip);
    buffers_.emplace_back(clip, id);
    return id;
}

void AudioModule::setVolume(float v) {
    volume_ = std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : volume_;
}

void AudioModule::setPaused(bool p) {
    const bool was = mixPaused();
    paused_ = p;
    pauseMix(was);
}

void AudioModule::onPause(Engine&, bool p) {
    const bool was = mixPaused();
    suspended_ = p;
    pauseMix(was);
}

void AudioModule::pauseMix(bool wasPaused) {
    const bool p = mixPaused();
    if (p == wasPaused) return;
    // Sources paused on their own stay paused when the mix resumes.
    for (AudioSource* s : sources_) {
        if (!s) continue;
        const bool keepPaused = !p && s->state_ == AudioSource::State::Paused;
        if (keepPaused) continue;
        device_->pauseVoice(s->voice_, p);
        for (auto& o : s->oneShots_) device_->pauseVoice(o.voice, p);
    }
}

AudioListener* AudioModule::activeListener() const {
    for (AudioListener* l : listeners_)
        if (l && l->isActiveAndEnabled()) return l;
    return nullptr;
}

void AudioModule::add(AudioSource& s) {
    addTo(sources_, s, s.moduleIndex_);
}
void AudioModule::add(AudioListener& l) {
    addTo(listeners_, l, l.moduleIndex_);
}

void AudioModule::remove(AudioSource& s) {
    if (s.moduleIndex_ < 0) return;
    sources_[static_cast<size_t>(s.moduleIndex_)] = nullptr;
    s.moduleIndex_ = -1;
    if (!walking_) {
        std::erase(sources_, nullptr);
        for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->moduleIndex_ = static_cast<int>(i);
    }
}

void AudioModule::remove(AudioListener& l) {
    if (l.moduleIndex_ < 0) return;
    listeners_.erase(listeners_.begin() + l.moduleIndex_);
    l.moduleIndex_ = -1;
    for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->moduleIndex_ = static_cast<int>(i);
}

size_t AudioModule::sourceCount() const {
    return static_cast<size_t>(
        std::count_if(sources_.begin(), sources_.end(), [](AudioSource* s) { return s; }));
}

void AudioModule::onRender(Engine& engine) {
    // Sound runs on real time: a slowed or paused game clock does not stretch a shot.
    const float dt = engine.time().unscaledDeltaTime();
    walking_ = true;
    for (size_t i = 0; i < sources_.size(); ++i)
        if (AudioSource* s = sources_[i]; s && s->isActiveAndEnabled()) {
            s->advance(dt, mixPaused());
            s->sync();
        }
    walking_ = false;
    std::erase(sources_, nullptr);
    for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->moduleIndex_ = static_cast<int>(i);

    if (AudioListener* l = activeListener()) {
        const Transform& t = l->transform();
        device_->setListener(t.position(), t.forward(), t.up(), volume_);
    } else {
        device_->setListener(Vec3(0), math::kForward, math::kUp, 0);  // no ears, no sound
    }
    device_->update();
}

}  // namespace rs
