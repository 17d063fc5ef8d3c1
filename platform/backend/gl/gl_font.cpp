/*
 * Decodes UTF-8 and rasterises glyphs with stb_truetype into an atlas kept in memory and copied to
 * a GL texture. After load() succeeds, glyph() fills pixels_ on demand and marks them dirty, and
 * texture() uploads them, so callers fetch their glyphs first and the texture afterwards. Only
 * texture() and releaseTexture() make GL calls. A full atlas is wiped and started again, which
 * bumps the generation.
 */
#include "platform/backend/gl/gl_font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace rs::gl {
namespace {
// Valid only once load() has sized the bytes for an stbtt_fontinfo, so the callers test loaded()
// first.
const stbtt_fontinfo& infoOf(const std::vector<unsigned char>& v) {
    return *reinterpret_cast<const stbtt_fontinfo*>(v.data());
}
}  // namespace

std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length; a stray continuation byte matches no
        // pattern and gets 0.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + static_cast<size_t>(n) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for two, three or four bytes.
        // E4 B8 AD gives 4, then 0x138, then 0x4E2D.
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            auto d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // A broken sequence skips one byte only, so C3 41 yields U+FFFD and still an 'A'.
        i += ok ? static_cast<size_t>(n) : 1;
    }
    return out;
}

FontAtlas::~FontAtlas() {
    releaseTexture();
}

void FontAtlas::releaseTexture() {
    if (tex_) glDeleteTextures(1, &tex_);
    tex_ = 0;
}

bool FontAtlas::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open the font";
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
    info_.assign(sizeof(stbtt_fontinfo), 0);
    // stbtt_InitFont keeps a pointer into the font bytes, so they move to their final place before
    // it runs.
    data_ = std::move(bytes);
    if (offset < 0 ||
        !stbtt_InitFont(reinterpret_cast<stbtt_fontinfo*>(info_.data()), data_.data(), offset)) {
        data_.clear();
        if (error) *error = path + ": not a TrueType font";
        return false;
    }
    reset();
    return true;
}

void FontAtlas::reset() {
    pixels_.assign(static_cast<size_t>(size_) * static_cast<size_t>(size_), 0);
    glyphs_.clear();
    penX_ = penY_ = 1;
    rowH_ = 0;
    dirty_ = true;
    ++generation_;
}

int FontAtlas::bucket(float pixels) {
    int p = static_cast<int>(std::lround(pixels));
    p = std::clamp(p, 6, 160);
    // Sizes up to 24 stay exact, then round up to even numbers, and above 64 to multiples of four:
    // 25 becomes 26, 65 becomes 68.
    return p <= 24 ? p : p <= 64 ? (p + 1) / 2 * 2 : (p + 3) / 4 * 4;
}

float FontAtlas::ascent(int pixels) const {
    if (!loaded()) return static_cast<float>(pixels) * 0.8f;
    int a, d, g;
    stbtt_GetFontVMetrics(&infoOf(info_), &a, &d, &g);
    return static_cast<float>(a) * stbtt_ScaleForPixelHeight(&infoOf(info_), static_cast<float>(pixels));
}

float FontAtlas::lineGap(int pixels) const {
    if (!loaded()) return static_cast<float>(pixels);
    int a, d, g;
    stbtt_GetFontVMetrics(&infoOf(info_), &a, &d, &g);
    // d is normally negative (below the baseline), so subtracting it adds the descent.
    return static_cast<float>(a - d + g) *
           stbtt_ScaleForPixelHeight(&infoOf(info_), static_cast<float>(pixels));
}

float FontAtlas::kerning(uint32_t a, uint32_t b, int pixels) const {
    if (!loaded()) return 0;
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&infoOf(info_), static_cast<int>(a), static_cast<int>(b))) *
           stbtt_ScaleForPixelHeight(&infoOf(info_), static_cast<float>(pixels));
}

const Glyph& FontAtlas::glyph(uint32_t cp, int pixels) {
    uint64_t key = (static_cast<uint64_t>(pixels) << 32) | cp;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    if (!loaded()) {
        // Without a font, characters keep their advance so layout and measuring still work.
        g.advance = static_cast<float>(pixels) * (cp >= 0x2E80 ? 1.0f : 0.55f);
        return glyphs_[key] = g;
    }
    const stbtt_fontinfo& info = infoOf(info_);
    float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixels));
    int adv, lsb;
    stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &adv, &lsb);
    g.advance = static_cast<float>(adv) * scale;
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&info, static_cast<int>(cp), scale, scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0) {
        // Glyphs fill rows from left to right with a one-texel gap, which keeps linear filtering
        // off the neighbours. With penX_ at 2030 and w of 20, 2051 passes 2048 and a new row
        // starts.
        if (penX_ + w + 1 >= size_) {
            penX_ = 1;
            penY_ += rowH_ + 1;
            rowH_ = 0;
        }
        if (penY_ + h + 1 >= size_) {
            // The atlas is full: every cached glyph is dropped and this one is tried again. The
            // recursion ends because a single glyph fits an empty atlas.
            reset();
            return glyph(cp, pixels);
        }
        stbtt_MakeCodepointBitmap(
            &info,
            &pixels_[static_cast<size_t>(penY_) * static_cast<size_t>(size_) + static_cast<size_t>(penX_)], w,
            h, size_, scale, scale, static_cast<int>(cp));
        float s = static_cast<float>(size_);
        g.u0 = static_cast<float>(penX_) / s;
        g.v0 = static_cast<float>(penY_) / s;
        g.u1 = static_cast<float>(penX_ + w) / s;
        g.v1 = static_cast<float>(penY_ + h) / s;
        g.width = static_cast<float>(w);
        g.height = static_cast<float>(h);
        g.xoff = static_cast<float>(x0);
        g.yoff = static_cast<float>(y0);
        penX_ += w + 1;
        rowH_ = std::max(rowH_, h);
        dirty_ = true;
    }
    // The reference stays good until the next reset() clears the map.
    return glyphs_[key] = g;
}

GLuint FontAtlas::texture() {
    if (!tex_) {
        glGenTextures(1, &tex_);
        glBindTexture(GL_TEXTURE_2D, tex_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A new texture has no storage yet, so it needs an upload even when no glyph changed.
        dirty_ = true;
    }
    if (dirty_) {
        if (pixels_.empty()) pixels_.assign(static_cast<size_t>(size_) * static_cast<size_t>(size_), 0);
        glBindTexture(GL_TEXTURE_2D, tex_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size_, size_, 0, GL_RED, GL_UNSIGNED_BYTE, pixels_.data());
        dirty_ = false;
    }
    return tex_;
}

}  // namespace rs::gl
