// Audio clips: a small RIFF/WAVE reader (16-bit PCM) and loading from content/sounds.
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"

namespace rs {

namespace {
// Assembles a little-endian value byte by byte, so neither host byte order nor alignment matters:
// 44 AC 00 00 gives 44100. The top byte is widened first because shifting it as a signed int could
// reach the sign bit.
uint32_t u32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
}  // namespace

// Walks the chunk list once, remembering the format fields and where the sample data lies, and
// validates them only afterwards. Unknown chunks are skipped, and format and data may come in
// either order.
std::shared_ptr<const AudioClip> AudioClip::fromWav(const std::vector<uint8_t>& b, const std::string& name) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        throw DataError("not a RIFF/WAVE file");
    int channels = 0, rate = 0, bits = 0;
    bool haveFormat = false;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t at = 12;
    // Requiring a full 8-byte chunk header also keeps the subtraction for available from wrapping
    // below zero.
    while (at + 8 <= b.size()) {
        const uint8_t* chunk = b.data() + at;
        const size_t size = u32(chunk + 4);
        const size_t body = at + 8;
        const size_t available = b.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Both the declared size and the bytes really present must cover the 16 bytes read
            // below.
            if (size < 16 || available < 16) throw DataError("format chunk is too short");
            const uint16_t tag = u16(chunk + 8);
            channels = u16(chunk + 10);
            rate = static_cast<int>(u32(chunk + 12));
            bits = u16(chunk + 22);
            // 0xFFFE (extensible) carries the real format in its sub-format GUID.
            uint16_t realTag = tag;
            if (tag == 0xFFFE && size >= 40 && available >= 40) realTag = u16(chunk + 8 + 24);
            if (realTag != 1)
                throw DataError("only PCM is supported (format tag " + std::to_string(tag) + ")");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = b.data() + body;
            // A truncated file keeps what it has; writers that stream leave the size at 0 or ~0.
            dataSize = size <= available && size != 0 ? size : available;
        }
        // RIFF pads odd-sized chunks to an even length: a 5-byte body starting at 20 puts the next
        // chunk at 26, not 25.
        at = body + size + (size & 1);
        if (at < body) break;  // overflow on a damaged size
    }
    if (!haveFormat) throw DataError("no format chunk");
    if (!data) throw DataError("no data chunk");
    if (bits != 16)
        throw DataError("only 16-bit samples are supported, this file has " + std::to_string(bits));
    if (channels < 1 || channels > 2)
        throw DataError("only mono or stereo, this file has " + std::to_string(channels) + " channels");
    // This also catches rates too large for int, which turned negative in the cast.
    if (rate < 1000 || rate > 192000) throw DataError("unusable sample rate " + std::to_string(rate));
    const size_t frameBytes = static_cast<size_t>(channels) * 2;
    // Integer division drops an incomplete last frame: 10 bytes of stereo make 2 frames of 4
    // bytes, and the remaining 2 bytes are ignored.
    const size_t frames = dataSize / frameBytes;
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(u16(data + 2 * i));
    return fromSamples(name, rate, channels, std::move(samples));
}

// Stores the values as given, without checking them; fromWav does its validation before calling
// this.
std::shared_ptr<const AudioClip> AudioClip::fromSamples(std::string name, int sampleRate, int channels,
                                                        std::vector<int16_t> samples) {
    auto c = std::make_shared<AudioClip>();
    c->name_ = std::move(name);
    c->sampleRate_ = sampleRate;
    c->channels_ = channels;
    c->samples_ = std::move(samples);
    return c;
}

namespace detail {
AudioClipRef readClipFile(Engine& engine, const std::string& name) {
    // The name is checked before it becomes part of a file path.
    if (!isSafeContentName(name, true)) throw DataError("bad sound name \"" + name + "\"");
    const std::string file = engine.config().contentDir + "/sounds/" + name + ".wav";
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataError(file + ": cannot open");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        return AudioClip::fromWav(bytes, name);
    } catch (const DataError& e) {
        // fromWav's messages do not say which file failed, so the path is added here.
        throw DataError(file + ": " + e.what());
    }
}
}  // namespace detail

AudioClipRef loadAudioClip(Engine& engine, const std::string& name) {
    // The module's cache hands out the same clip object for a repeated name. That identity
    // matters: bufferFor finds device buffers by pointer, and AudioSource compares clip pointers
    // to notice a change. Without the module, each call reads the file into a new object.
    if (auto* m = engine.module<AudioModule>()) return m->clip(engine, name);
    return detail::readClipFile(engine, name);
}

void FieldCodec<AudioClipRef>::read(const DataReader& j, AudioClipRef& v, ReadContext& c) {
    // Null and an empty string both mean no clip; any other value has to be a string naming a
    // sound.
    if (j.isNull() || (j.isString() && j.asString().empty())) {
        v = nullptr;
        return;
    }
    if (!j.isString()) j.expected("a sound name");
    v = loadAudioClip(c.engine(), j.asString());
}

}  // namespace rs
