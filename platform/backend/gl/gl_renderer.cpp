// OpenGL 3.3 core / OpenGL ES 3.0 renderer. Mesh batches are drawn instanced (one call per mesh,
// shader and texture); lines, trails, particles and sprites are streamed as textured triangles
// grouped by texture; text is laid out here with the font atlas.
#include <epoxy/gl.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/backend/gl/gl_font.h"
#include "platform/backend/gl/gl_renderer.h"

#include "platform/backend/gl/gl_lights.h"
#include "platform/backend/gl/gl_shaders.h"
#include "platform/core/engine.h"

namespace rs::gl {
namespace {

// A font collection; FontAtlas::load takes the first font in it.
const char* kFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// GL names of one uploaded mesh; count is the number of indices, not of vertices or triangles.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

// Nine packed floats, 36 bytes. init() hard-codes the offsets 0, 12 and 20 for position, uv and
// colour, so a change of fields must be made there too.
struct FlatVertex {
    float x, y, z, u, v, r, g, b, a;
};

// Draws into one offscreen framebuffer. renderWorld clears it and renderScreen draws over what is
// there without clearing, so the world has to come first; readFrame and blitToWindow then take the
// result. Once released_ is set these four do nothing, while measureText goes on working because
// it needs no GL.
class GlRenderer : public RenderBackend, public GlFrameTarget {
public:
    GlRenderer(Engine& engine, bool es) : engine_(engine), es_(es) {}
    ~GlRenderer() override;
    bool init(std::string* error);

    const char* name() const override { return "gl"; }
    void renderWorld(Engine& engine, const RenderList& list) override;
    void renderScreen(Engine& engine, const ScreenDrawList& list) override;
    float measureText(const std::string& text, float fontPixels) override;
    bool readFrame(int& width, int& height, std::vector<unsigned char>& rgba) override;
    void blitToWindow(int width, int height) override;
    void releaseGpu() override;

private:
    void freeAll();
    void ensureTarget(int w, int h);
    GpuMesh& gpuMesh(const std::string& name);
    GLuint texture(const std::string& sprite);
    void drawFlat(const std::vector<FlatVertex>& v, GLuint tex, bool alphaOnly, const Mat4& m);
    // Appends a text's glyph quads in "font pixel" space (y up, origin at the anchor point of
    // a box of the given size) and returns them.
    void layoutText(const std::string& text, float pixels, float lineSpacing, TextAnchor align,
                    const PixelRect& box, bool wrap, const Color& c, std::vector<FlatVertex>& out);

    Engine& engine_;
    bool es_;
    GLuint lit_ = 0, flat_ = 0, sky_ = 0;
    GLuint instanceVbo_ = 0, flatVao_ = 0, flatVbo_ = 0, emptyVao_ = 0, white_ = 0;
    GLuint fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
    int width_ = 0, height_ = 0;
    // Set by either render call; readFrame refuses until then.
    bool frameReady_ = false;
    bool released_ = false;
    std::map<std::string, GpuMesh> meshes_;
    std::map<std::string, GLuint> textures_;
    std::set<std::string> missing_;
    FontAtlas font_;
    // Vertex buffer reused between draws to save allocations; each user clears it before filling
    // it.
    std::vector<FlatVertex> scratch_;
};

GlRenderer::~GlRenderer() {
    freeAll();
}

// Needs the GL context still current. The destructor that follows later finds released_ set and
// makes no GL calls of its own; the font's texture name is zero by then as well.
void GlRenderer::releaseGpu() {
    freeAll();
    released_ = true;
}

// Runs once, guarded by released_. It also copes with an init() that stopped halfway, since GL
// ignores the name 0 in these delete calls.
void GlRenderer::freeAll() {
    if (released_) return;
    released_ = true;
    for (auto& [n, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    // Sprites that failed to load share white_ here, so that name may be deleted more than once;
    // GL silently ignores texture names that no longer exist.
    for (auto& [n, t] : textures_) glDeleteTextures(1, &t);
    GLuint bufs[] = {instanceVbo_, flatVbo_};
    glDeleteBuffers(2, bufs);
    GLuint vaos[] = {flatVao_, emptyVao_};
    glDeleteVertexArrays(2, vaos);
    glDeleteTextures(1, &white_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    GLuint rbs[] = {colorRb_, depthRb_};
    glDeleteRenderbuffers(2, rbs);
    glDeleteProgram(lit_);
    glDeleteProgram(flat_);
    glDeleteProgram(sky_);
    meshes_.clear();
    textures_.clear();
    fbo_ = 0;
    font_.releaseTexture();
}

bool GlRenderer::init(std::string* error) {
    std::string why;
    lit_ = buildProgram(es_, kLitVertex, kLitFragment, &why);
    // Each program is built only if the one before it succeeded, so why keeps the first failure
    // and a non-zero sky_ means that all three are ready.
    if (lit_) flat_ = buildProgram(es_, kFlatVertex, kFlatFragment, &why);
    if (flat_) sky_ = buildProgram(es_, kSkyVertex, kSkyFragment, &why);
    if (!sky_) {
        if (error) *error = "shader build failed: " + why;
        return false;
    }
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &flatVao_);
    glGenBuffers(1, &flatVbo_);
    glBindVertexArray(flatVao_);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    glEnableVertexAttribArray(0);
    // The attribute pointers remember flatVbo_ and are stored in flatVao_, so drawFlat only has to
    // bind the array and refill the buffer.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(20));
    // The sky is drawn without vertex attributes, but a core profile still demands a bound vertex
    // array.
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(0);
    // One opaque white texel stands in wherever there is no picture, so untextured draws can use
    // the same shaders.
    unsigned char px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // The default minification filter expects mipmaps; without this the one-level texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    std::string fontError;
    // A missing font is logged but does not fail init(): text is still measured and laid out with
    // the atlas's substitute advances.
    if (!font_.load(kFontPath, &fontError))
        engine_.log().error("text: {} (install fonts-wqy-microhei); labels are drawn without glyphs",
                            fontError);
    return true;
}

// Makes the framebuffer match the screen size, creating it on first use. It returns early when
// nothing changed, so it does not always leave fbo_ bound and callers bind it themselves.
void GlRenderer::ensureTarget(int w, int h) {
    // A zero-sized screen becomes 1x1, which keeps the storage calls and the attachments valid.
    w = std::max(w, 1), h = std::max(h, 1);
    if (fbo_ && w == width_ && h == height_) return;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colorRb_);
        glGenRenderbuffers(1, &depthRb_);
    }
    // A resize keeps the same names and only replaces their storage; the old contents are lost.
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        engine_.log().error("rendering: the frame buffer of {}x{} is incomplete", w, h);
    // Recorded even when the framebuffer is incomplete, so the error is logged once per size and
    // not every frame.
    width_ = w, height_ = h;
}

// Uploads a mesh on first use and caches it by name, so later changes to the mesh data under that
// name are not picked up. The reference stays valid while other meshes are added, because std::map
// does not move its elements.
GpuMesh& GlRenderer::gpuMesh(const std::string& name) {
    auto it = meshes_.find(name);
    if (it != meshes_.end()) return it->second;
    const MeshData& md = renderSystem(engine_)->mesh(name);
    std::vector<float> v;
    v.reserve(md.positions.size() * 8);
    for (size_t i = 0; i < md.positions.size(); ++i) {
        const Vec3& p = md.positions[i];
        // Meshes with too few normals or uvs get an upward normal and uv zero, so each vertex
        // always has eight floats.
        Vec3 n = i < md.normals.size() ? md.normals[i] : Vec3(0, 1, 0);
        Vec2 t = i < md.uvs.size() ? md.uvs[i] : Vec2(0);
        v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
    }
    GpuMesh m;
    m.count = static_cast<GLsizei>(md.indices.size());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    // The stride is 8 floats of 4 bytes; the normal starts after 3 floats (12) and the uv after 6
    // (24).
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
    // The index buffer binding belongs to the vertex array, so it has to happen while m.vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(md.indices.size() * sizeof(uint32_t)),
                 md.indices.data(), GL_STATIC_DRAW);
    // Per-instance values come from the shared instance buffer, refilled for each batch.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Attributes 3 to 9 read seven vec4s, the first 112 bytes of InstanceData, so its layout must
    // agree with this. The divisor of 1 advances them once per instance instead of once per
    // vertex.
    for (GLuint k = 0; k < 7; ++k) {
        glEnableVertexAttribArray(3 + k);
        glVertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(static_cast<uintptr_t>(k * 16)));
        glVertexAttribDivisor(3 + k, 1);
    }
    glBindVertexArray(0);
    return meshes_[name] = m;
}

// Resolves a sprite name to a texture: no name gives white, the reserved name "font" gives the
// glyph atlas, and other names are loaded from the content folder once and cached. It may bind
// textures on the way, so callers bind the result afterwards.
GLuint GlRenderer::texture(const std::string& sprite) {
    if (sprite.empty()) return white_;
    if (sprite == "font") return font_.texture();
    auto it = textures_.find(sprite);
    if (it != textures_.end()) return it->second;
    std::string path =
        (std::filesystem::path(engine_.config().contentDir) / "sprites" / (sprite + ".png")).string();
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!px) {
        if (missing_.insert(sprite).second)
            engine_.log().error("sprite \"{}\": cannot read {} ({}); drawing plain colour", sprite, path,
                                stbi_failure_reason());
        // Caching white under the failed name keeps the file from being opened again on every
        // draw.
        return textures_[sprite] = white_;
    }
    // Rows bottom first, so v = 0 is the picture's bottom edge like the rest of the engine.
    std::vector<unsigned char> flipped(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // With three rows, output row 0 is copied from source row 2, row 1 from row 1 and row 2 from
    // row 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(px + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4,
                    static_cast<size_t>(w) * 4,
                    flipped.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4);
    stbi_image_free(px);
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return textures_[sprite] = t;
}

// Streams one triangle list and draws it with the flat program. Blending, depth and scissor state
// are left as the caller set them, and an empty list costs no GL call.
void GlRenderer::drawFlat(const std::vector<FlatVertex>& v, GLuint tex, bool alphaOnly, const Mat4& m) {
    if (v.empty()) return;
    glUseProgram(flat_);
    glUniformMatrix4fv(glGetUniformLocation(flat_, "uMatrix"), 1, GL_FALSE, glm::value_ptr(m));
    // Passed as 1 for text, whose atlas has a single channel instead of a colour.
    glUniform1i(glGetUniformLocation(flat_, "uAlphaOnly"), alphaOnly ? 1 : 0);
    glUniform1i(glGetUniformLocation(flat_, "uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindVertexArray(flatVao_);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    // Giving the buffer new storage each time lets the driver keep the old data for draws still in
    // flight instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(FlatVertex)), v.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
    glBindVertexArray(0);
}

// Works in two passes: the first splits the text into lines by advance, the second places the
// quads. out must hold nothing but this text, because an atlas restart clears it and begins again.
void GlRenderer::layoutText(const std::string& text, float pixels, float lineSpacing, TextAnchor align,
                            const PixelRect& box, bool wrap, const Color& c, std::vector<FlatVertex>& out) {
    int px = FontAtlas::bucket(pixels);
    // Bucketed glyphs are scaled back to the requested size. Since the bucket stops at 160, a size
    // of 300 gives k = 1.875.
    float k = pixels / static_cast<float>(px);  // the atlas size to the wanted size
    std::vector<uint32_t> cps = decodeUtf8(text);
    // Lines: explicit breaks, then greedy wrapping at spaces (or anywhere in CJK runs).
    std::vector<std::vector<uint32_t>> lines(1);
    std::vector<float> widths(1, 0);
    // Index of the last space in the current line, or -1 when there is none to break at.
    int lastSpace = -1;
    for (uint32_t cp : cps) {
        if (cp == '\n') {
            lines.emplace_back();
            widths.push_back(0);
            lastSpace = -1;
            continue;
        }
        float adv = font_.glyph(cp, px).advance * k;
        auto& line = lines.back();
        // The test for an empty line lets a box narrower than one glyph still take one glyph per
        // line, without blank lines between them.
        if (wrap && box.width > 0 && widths.back() + adv > box.width && !line.empty()) {
            std::vector<uint32_t> carry;
            // The unfinished word moves to the next line and the space before it is dropped. When
            // "e" overflows after "ab cd", lastSpace is 2, the line becomes "ab" and "cd" is
            // carried on to receive the "e". From U+2E80 up the break falls right before the
            // character instead.
            if (cp != ' ' && lastSpace >= 0 && cp < 0x2E80) {
                carry.assign(line.begin() + lastSpace + 1, line.end());
                line.resize(static_cast<size_t>(lastSpace));
            }
            float w = 0;
            for (uint32_t x : line) w += font_.glyph(x, px).advance * k;
            widths.back() = w;
            // This may move the lines in memory, so line must not be used from here on; the code
            // below asks for lines.back() again.
            lines.push_back(carry);
            float cw = 0;
            for (uint32_t x : carry) cw += font_.glyph(x, px).advance * k;
            widths.push_back(cw);
            lastSpace = -1;
            // A space that does not fit is swallowed by the break, so the new line does not start
            // with it.
            if (cp == ' ') continue;
        }
        if (cp == ' ') lastSpace = static_cast<int>(lines.back().size());
        lines.back().push_back(cp);
        widths.back() += adv;
    }
    float lineH = font_.lineGap(px) * k * lineSpacing;
    float asc = font_.ascent(px) * k;
    // The last line counts as pixels rather than a full line step, so line spacing adds nothing
    // below the block.
    float blockH = lineH * static_cast<float>(lines.size() - 1) + pixels;
    Vec2 f = anchorFraction(align);
    // Top of the block: aligned inside the box.
    float top = box.y + box.height - (box.height - blockH) * (1 - f.y);
    if (box.height <= 0) top = box.y + blockH * f.y;
    // Taken after the first pass, which uses only advances; a restart during that pass does no
    // harm.
    int gen = font_.generation();
    for (size_t li = 0; li < lines.size(); ++li) {
        float x = box.x + (box.width - widths[li]) * f.x;
        if (box.width <= 0) x = box.x - widths[li] * f.x;
        float baseline = top - asc - lineH * static_cast<float>(li) + (pixels - asc) * 0.0f;
        uint32_t prev = 0;
        for (uint32_t cp : lines[li]) {
            if (prev) x += font_.kerning(prev, cp, px) * k;
            // Copied, because the reference into the atlas would not outlive a restart.
            Glyph g = font_.glyph(cp, px);
            if (font_.generation() != gen) {
                // The atlas restarted: everything placed so far points at old coordinates.
                out.clear();
                return layoutText(text, pixels, lineSpacing, align, box, wrap, c, out);
            }
            if (g.width > 0) {
                // The font's yoff runs downwards while this space runs upwards, hence the minus;
                // y1 is the glyph's top edge and is paired with v0.
                float x0 = x + g.xoff * k, y1 = baseline - g.yoff * k;
                float x1 = x0 + g.width * k, y0 = y1 - g.height * k;
                FlatVertex a{x0, y0, 0, g.u0, g.v1, c.r, c.g, c.b, c.a},
                    b{x1, y0, 0, g.u1, g.v1, c.r, c.g, c.b, c.a};
                FlatVertex d{x1, y1, 0, g.u1, g.v0, c.r, c.g, c.b, c.a},
                    e{x0, y1, 0, g.u0, g.v0, c.r, c.g, c.b, c.a};
                out.insert(out.end(), {a, b, d, a, d, e});
            }
            x += g.advance * k;
            prev = cp;
        }
    }
}

// Returns the width of the widest line. It adds up advances without kerning, just as layoutText
// does for the widths it wraps and aligns by, and breaks only at explicit newlines.
float GlRenderer::measureText(const std::string& text, float fontPixels) {
    int px = FontAtlas::bucket(fontPixels);
    float w = 0, best = 0;
    for (uint32_t cp : decodeUtf8(text)) {
        if (cp == '\n') {
            best = std::max(best, w);
            w = 0;
            continue;
        }
        w += font_.glyph(cp, px).advance * fontPixels / static_cast<float>(px);
    }
    return std::max(best, w);
}

// Clears the target, then runs each camera pass in order: background, sky, opaque meshes,
// transparent meshes, triangles, texts. Lights are packed once and shared by the passes.
void GlRenderer::renderWorld(Engine&, const RenderList& list) {
    if (released_) return;
    ensureTarget(list.screenWidth, list.screenHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // glClear obeys the scissor and the depth mask, so both are reset first; otherwise only part
    // of the target, or no depth at all, would be cleared.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);

    const LitLights lights = packLights(list.lights);
    const Vec3 sunDir = lights.sunDir;

    for (const CameraPass& pass : list.passes) {
        auto vx = static_cast<GLint>(pass.viewport.x), vy = static_cast<GLint>(pass.viewport.y);
        auto vw = static_cast<GLsizei>(pass.viewport.width), vh = static_cast<GLsizei>(pass.viewport.height);
        glViewport(vx, vy, vw, vh);
        // The viewport does not limit glClear, so the scissor keeps a pass from wiping what other
        // cameras drew outside its rectangle.
        glScissor(vx, vy, vw, vh);
        glEnable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        Mat4 vp = pass.projection * pass.view;
        bool sky = pass.clear == ClearFlags::Skybox && list.hasSky;
        // A skybox camera without a sky falls back to its background colour. With a sky only the
        // depth is cleared, as the sky is painted over the colours.
        if (pass.clear == ClearFlags::SolidColor || (pass.clear == ClearFlags::Skybox && !list.hasSky)) {
            glClearColor(pass.background.r, pass.background.g, pass.background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (pass.clear != ClearFlags::Nothing) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        if (sky) {
            glDisable(GL_DEPTH_TEST);
            // The sky leaves the depth buffer at its cleared value, so meshes at any distance draw
            // in front of it.
            glDepthMask(GL_FALSE);
            glUseProgram(sky_);
            glUniformMatrix4fv(glGetUniformLocation(sky_, "uInvViewProj"), 1, GL_FALSE,
                               glm::value_ptr(glm::inverse(vp)));
            auto set3 = [&](const char* n, const Color& c) {
                glUniform3f(glGetUniformLocation(sky_, n), c.r, c.g, c.b);
            };
            set3("uTop", list.sky.top);
            set3("uHorizon", list.sky.horizon);
            set3("uGround", list.sky.ground);
            set3("uSunColor", list.sky.sun);
            Vec3 toSun = -sunDir;
            // Keeps the drawn sun above the horizon: (0.9, -0.4, 0) becomes (0.9, 0.3, 0) and is
            // normalised to a height of about 0.32. The lights uploaded for the meshes keep their
            // real directions.
            if (toSun.y < 0.05f) toSun = glm::normalize(Vec3(toSun.x, 0.3f, toSun.z));
            toSun = glm::angleAxis(glm::radians(list.sky.rotation), Vec3(0, 1, 0)) * toSun;
            glUniform3f(glGetUniformLocation(sky_, "uSunDir"), toSun.x, toSun.y, toSun.z);
            glUniform1f(glGetUniformLocation(sky_, "uExposure"), list.sky.exposure);
            glBindVertexArray(emptyVao_);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindVertexArray(0);
            glDepthMask(GL_TRUE);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);

        glUseProgram(lit_);
        glUniformMatrix4fv(glGetUniformLocation(lit_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(vp));
        glUniform3f(glGetUniformLocation(lit_, "uAmbient"), list.ambient.r, list.ambient.g, list.ambient.b);
        glUniform1i(glGetUniformLocation(lit_, "uDirCount"),
                    static_cast<GLint>(lights.directionalDir.size()));
        // Element 0 may only be touched when the list is not empty; with a count of zero the
        // arrays are left as they were.
        if (!lights.directionalDir.empty()) {
            const auto n = static_cast<GLsizei>(lights.directionalDir.size());
            glUniform3fv(glGetUniformLocation(lit_, "uDirDir"), n, glm::value_ptr(lights.directionalDir[0]));
            glUniform3fv(glGetUniformLocation(lit_, "uDirColor"), n,
                         glm::value_ptr(lights.directionalColor[0]));
        }
        glUniform3f(glGetUniformLocation(lit_, "uEye"), pass.position.x, pass.position.y, pass.position.z);
        glUniform1i(glGetUniformLocation(lit_, "uPointCount"), static_cast<GLint>(lights.pointPos.size()));
        if (!lights.pointPos.empty()) {
            const auto n = static_cast<GLsizei>(lights.pointPos.size());
            glUniform4fv(glGetUniformLocation(lit_, "uPointPos"), n, glm::value_ptr(lights.pointPos[0]));
            glUniform3fv(glGetUniformLocation(lit_, "uPointColor"), n, glm::value_ptr(lights.pointColor[0]));
        }
        glUniform1i(glGetUniformLocation(lit_, "uTex"), 0);
        // Opaque first, then blended meshes without depth writes.
        for (int transparentPass = 0; transparentPass < 2; ++transparentPass) {
            for (const MeshBatch& b : pass.batches) {
                bool transparent = b.shader == ShaderKind::Transparent;
                // Batches keep their list order within each half, so blending between transparent
                // ones depends on the order the list brings.
                if (transparent != (transparentPass == 1) || b.instances.empty()) continue;
                if (transparent) {
                    glEnable(GL_BLEND);
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                    glDepthMask(GL_FALSE);
                } else {
                    glDisable(GL_BLEND);
                    glDepthMask(GL_TRUE);
                }
                // Every kind other than Lit is drawn unlit, the transparent one included.
                glUniform1i(glGetUniformLocation(lit_, "uUnlit"), b.shader == ShaderKind::Lit ? 0 : 1);
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, texture(b.texture));
                GpuMesh& m = gpuMesh(b.mesh);
                // Bound after gpuMesh(), which leaves another buffer state behind when it uploads
                // a mesh. The mesh's vertex array already points at this buffer, so refilling it
                // is enough.
                glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
                glBufferData(GL_ARRAY_BUFFER,
                             static_cast<GLsizeiptr>(b.instances.size() * sizeof(InstanceData)),
                             b.instances.data(), GL_STREAM_DRAW);
                glBindVertexArray(m.vao);
                glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr,
                                        static_cast<GLsizei>(b.instances.size()));
                glBindVertexArray(0);
            }
        }
        // Camera-facing geometry and labels: blended, tested against depth but not writing it.
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        for (const WorldTriangles& g : pass.triangles) {
            // The blend mode is chosen per group, and each group is drawn at once to keep the list
            // order.
            if (g.additive)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            scratch_.clear();
            for (const WorldVertex& v : g.vertices)
                scratch_.push_back({v.position.x, v.position.y, v.position.z, v.uv.x, v.uv.y, v.color.r,
                                    v.color.g, v.color.b, v.color.a});
            drawFlat(scratch_, texture(g.texture), false, vp);
        }
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (const WorldText& t : pass.texts) {
            scratch_.clear();
            // A box of size zero places the text around the origin, which the model matrix then
            // moves into the world.
            layoutText(t.text, t.fontPixels, t.lineSpacing, t.anchor, {0, 0, 0, 0}, false, t.color, scratch_);
            // Read from right to left: font pixels to world units, then the label's own transform,
            // then the camera.
            Mat4 m = vp * t.model * glm::scale(Mat4(1), Vec3(t.unitsPerPixel));
            // texture() is called after the layout so that glyphs just rasterised are uploaded
            // before they are drawn. Drawing text by text also means a later atlas restart cannot
            // spoil this one.
            drawFlat(scratch_, font_.texture(), true, m);
        }
        // Depth writes go back on for the next pass, whose depth clear would otherwise have no
        // effect.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glDisable(GL_SCISSOR_TEST);
    frameReady_ = true;
}

// Draws the interface over the current frame in list order, with no depth test, so later items
// cover earlier ones.
void GlRenderer::renderScreen(Engine& engine, const ScreenDrawList& list) {
    if (released_) return;
    ensureTarget(engine.screenWidth(), engine.screenHeight());
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // One unit is one pixel, with the origin at the bottom left and y up.
    Mat4 ortho = glm::ortho(0.0f, static_cast<float>(width_), 0.0f, static_cast<float>(height_), -1.0f, 1.0f);
    // Consecutive items with the same texture go out together.
    GLuint batchTex = 0;
    bool batchAlpha = false;
    scratch_.clear();
    auto flush = [&] {
        drawFlat(scratch_, batchTex, batchAlpha, ortho);
        scratch_.clear();
    };
    std::vector<FlatVertex> text;
    for (const ScreenItem& it : list.items) {
        GLuint tex = it.kind == ScreenItem::Text ? font_.texture() : texture(it.sprite);
        bool alpha = it.kind == ScreenItem::Text;
        // A change of texture or of alpha mode sends out the waiting triangles first, which keeps
        // the painting order intact.
        if (!scratch_.empty() && (tex != batchTex || alpha != batchAlpha)) flush();
        batchTex = tex, batchAlpha = alpha;
        const Color& c = it.color;
        if (it.kind == ScreenItem::Quad) {
            const PixelRect& r = it.rect;
            // uv.xy belongs to the corner at the rectangle's origin and uv.zw to the opposite one.
            FlatVertex a{r.x, r.y, 0, it.uv.x, it.uv.y, c.r, c.g, c.b, c.a};
            FlatVertex b{r.x + r.width, r.y, 0, it.uv.z, it.uv.y, c.r, c.g, c.b, c.a};
            FlatVertex d{r.x + r.width, r.y + r.height, 0, it.uv.z, it.uv.w, c.r, c.g, c.b, c.a};
            FlatVertex e{r.x, r.y + r.height, 0, it.uv.x, it.uv.w, c.r, c.g, c.b, c.a};
            scratch_.insert(scratch_.end(), {a, b, d, a, d, e});
        } else if (it.kind == ScreenItem::Polygon) {
            // A fan around point 0, which suits convex outlines: five points give (0,1,2), (0,2,3)
            // and (0,3,4). Fewer than three points draw nothing, and writing i + 1 < size avoids
            // an unsigned underflow on an empty polygon.
            for (size_t i = 1; i + 1 < it.polygon.size(); ++i)
                for (size_t k : {size_t{0}, i, i + 1}) {
                    Vec2 uv = k < it.polygonUv.size() ? it.polygonUv[k] : Vec2(0);
                    scratch_.push_back({it.polygon[k].x, it.polygon[k].y, 0, uv.x, uv.y, c.r, c.g, c.b, c.a});
                }
        } else {
            text.clear();
            layoutText(it.text, it.fontPixels, it.lineSpacing, it.align, it.rect, true, c, text);
            if (font_.texture() != batchTex) {
                flush();
                batchTex = font_.texture();
            }
            scratch_.insert(scratch_.end(), text.begin(), text.end());
        }
    }
    // The last batch has no following item to push it out.
    flush();
    glDisable(GL_BLEND);
    frameReady_ = true;
}

// Copies the frame out as RGBA with the top row first. On false the outputs are left untouched.
bool GlRenderer::readFrame(int& width, int& height, std::vector<unsigned char>& rgba) {
    if (released_ || !frameReady_ || !fbo_) return false;
    width = width_, height = height_;
    std::vector<unsigned char> rows(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    // Some drivers (llvmpipe behind EGL pbuffers) hand back tiles still being drawn unless the
    // queue is drained first.
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    rgba.resize(rows.size());
    size_t stride = static_cast<size_t>(width_) * 4;
    // GL hands rows over bottom first, so the last row read becomes the first one stored.
    for (int y = 0; y < height_; ++y)
        std::copy_n(rows.data() + static_cast<size_t>(height_ - 1 - y) * stride, stride,
                    rgba.data() + static_cast<size_t>(y) * stride);
    return true;
}

// Stretches the frame over the whole window without keeping its proportions, and leaves the
// window's framebuffer bound; the render calls bind their own again.
void GlRenderer::blitToWindow(int width, int height) {
    if (released_) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Tested after the clear, so a window shown before the first frame is black.
    if (!fbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    // A copy at equal size stays exact with nearest sampling; linear smooths only a real stretch.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      width == width_ && height == height_ ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::unique_ptr<RenderBackend> makeGlBackend(Engine& engine, std::string* error) {
    // Without a current context there is no version string; nothing else is touched then.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) {
        if (error) *error = "no current OpenGL context";
        return nullptr;
    }
    // OpenGL ES version strings begin with this prefix and desktop ones do not; the result picks
    // the shader variant.
    bool es = std::string(version).rfind("OpenGL ES", 0) == 0;
    auto r = std::make_unique<GlRenderer>(engine, es);
    if (!r->init(error)) {
        // Frees whatever init() had created while the context is still current; error already
        // holds the reason.
        r->releaseGpu();
        return nullptr;
    }
    engine.log().info("rendering: {} ({})", version, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return r;
}

// The constructor of the static object below registers the factory during program start-up. No GL
// is needed at that point, as makeGlBackend only runs when it is called.
struct Registration {
    Registration() { registerGpuRenderBackend(&makeGlBackend); }
};
const Registration kRegistration;

}  // namespace
}  // namespace rs::gl
