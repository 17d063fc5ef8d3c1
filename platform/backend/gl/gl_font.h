#pragma once
#include "platform/core/detail/internal.h"
// Glyphs rasterised on demand into one single-channel atlas texture, from a TrueType or TrueType
// collection file (the CJK font covers both the Latin and the Chinese labels).
#include <epoxy/gl.h>

#include <map>
#include <string>
#include <vector>

namespace rs::gl {

struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates, v0 the glyph's top row
    float width = 0, height = 0;           // bitmap size in pixels
    float xoff = 0, yoff = 0;              // from the pen to the bitmap's top-left, y down
    float advance = 0;
};

class FontAtlas {
public:
    FontAtlas() = default;
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // False with a reason when the file cannot be read or is not a font.
    bool load(const std::string& path, std::string* error);
    bool loaded() const { return !data_.empty(); }
    // Pixel sizes are rounded so that glyphs are shared between nearby sizes.
    static int bucket(float pixels);
    const Glyph& glyph(uint32_t codepoint, int pixels);
    float ascent(int pixels) const;   // above the baseline
    float lineGap(int pixels) const;  // baseline to baseline
    float kerning(uint32_t a, uint32_t b, int pixels) const;
    // Uploads newly rasterised glyphs; returns the texture.
    GLuint texture();
    // Bumped when the atlas filled up and restarted: glyph coordinates taken before are stale.
    int generation() const { return generation_; }
    // Frees the texture now (the GL context is about to go).
    void releaseTexture();

private:
    void reset();
    std::vector<unsigned char> data_;
    std::vector<unsigned char> info_;  // stbtt_fontinfo, kept opaque here
    std::vector<unsigned char> pixels_;
    std::map<uint64_t, Glyph> glyphs_;
    int size_ = 2048;
    int penX_ = 1, penY_ = 1, rowH_ = 0;
    bool dirty_ = true;
    GLuint tex_ = 0;
    int generation_ = 0;
};

// Decodes UTF-8, replacing broken sequences with U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& s);

}  // namespace rs::gl
