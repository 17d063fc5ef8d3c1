// The render system: keeps the registries of cameras, renderers and lights, advances particles
// and trails, and turns the scene into a RenderList for the backend. Everything here runs for the
// null backend too, so headless runs see the same state and the same draw-call counts.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"

namespace rs {
namespace {

// Turns the registered cameras, lights and renderers into one RenderList per frame and hands it to
// a backend. Components enter and leave the registries through add and remove, which keep each
// one's registryIndex_ equal to its place in the list. onSceneLoaded sets the ambient colour and
// sky; onRender then advances particles and trails, builds the list and passes it on.
// installRendering picks the backend from the factory held here. That slot is a function-local
// static, so a factory can be registered even during static initialisation.
RenderBackendFactory& gpuFactory() {
    static RenderBackendFactory f = nullptr;
    return f;
}

// Frustum planes (inward normals) of a view-projection matrix, for sphere tests.
struct Frustum {
    Vec4 planes[6];
    // glm stores columns, so the transpose makes t[i] the i-th row. Row 3 plus or minus another
    // row is the clip rule -w <= x <= w, and likewise for y and z, written as planes.
    explicit Frustum(const Mat4& m) {
        Mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        // Dividing by the normal's length turns the plane equation into a distance, which sees can
        // compare with a radius.
        for (Vec4& p : planes) p /= glm::length(Vec3(p));
    }
    // Rejects a sphere only when it lies wholly behind one plane. A sphere near a corner can pass
    // although it is outside, which costs a draw but hides nothing visible.
    bool sees(const Vec3& c, float r) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color times(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Context for reading the inline sky material, where a field that refers to an entity, template or
// asset is an error. The DataError ends up in onSceneLoaded's log.
class NoReferences : public ReadContext {
public:
    explicit NoReferences(Engine& e) : engine_(e) {}
    Engine& engine() override { return engine_; }
    Entity* entityAt(const std::string& p) override {
        throw DataError("the environment cannot reference \"" + p + "\"");
    }
    Entity* templateNamed(const std::string& n) override {
        throw DataError("the environment cannot reference \"" + n + "\"");
    }
    Object* assetNamed(const std::string& n) override {
        throw DataError("the environment cannot reference \"" + n + "\"");
    }

private:
    Engine& engine_;
};

// Groups camera-facing geometry by texture so each texture costs one draw call per pass.
WorldTriangles& groupFor(CameraPass& pass, const std::string& texture, bool additive) {
    for (WorldTriangles& g : pass.triangles)
        if (g.texture == texture && g.additive == additive) return g;
    // The returned reference points into pass.triangles, so it holds only until a later call adds
    // a group.
    pass.triangles.push_back({texture, additive, {}});
    return pass.triangles.back();
}

// right and up are half extents. uv holds the corner at -right -up in x, y and the opposite one in
// z, w, so swapping x and z mirrors the image.
void pushQuad(WorldTriangles& g, const Vec3& c, const Vec3& right, const Vec3& up, const Color& col,
              Vec4 uv = {0, 0, 1, 1}) {
    Vec3 a = c - right - up, b = c + right - up, d = c + right + up, e = c - right + up;
    WorldVertex v[4] = {
        {a, {uv.x, uv.y}, col}, {b, {uv.z, uv.y}, col}, {d, {uv.z, uv.w}, col}, {e, {uv.x, uv.w}, col}};
    for (int i : {0, 1, 2, 0, 2, 3}) g.vertices.push_back(v[i]);
}

// A strip through points with per-point width and colour, turned towards the eye.
void pushStrip(WorldTriangles& g, const std::vector<Vec3>& pts, const std::vector<float>& widths,
               const std::vector<Color>& cols, const Vec3& eye) {
    if (pts.size() < 2) return;
    std::vector<Vec3> side(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        // The last point has no next one and reuses the direction of the segment before it.
        Vec3 dir = i + 1 < pts.size() ? pts[i + 1] - pts[i] : pts[i] - pts[i - 1];
        Vec3 s = glm::cross(dir, eye - pts[i]);
        float len = glm::length(s);
        // Where the strip points straight at the eye, or two points coincide, there is no sideways
        // direction; the strip narrows to nothing there instead of dividing by zero.
        side[i] = len > 1e-8f ? s / len * (widths[i] * 0.5f) : Vec3(0);
    }
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        // u follows the point index, not the length: of 5 points, the second is at 0.25 however
        // far away it is.
        float u0 = static_cast<float>(i) / static_cast<float>(pts.size() - 1);
        float u1 = static_cast<float>(i + 1) / static_cast<float>(pts.size() - 1);
        WorldVertex a{pts[i] - side[i], {u0, 0}, cols[i]}, b{pts[i] + side[i], {u0, 1}, cols[i]};
        WorldVertex c{pts[i + 1] - side[i + 1], {u1, 0}, cols[i + 1]},
            d{pts[i + 1] + side[i + 1], {u1, 1}, cols[i + 1]};
        for (const WorldVertex& v : {a, c, d, a, d, b}) g.vertices.push_back(v);
    }
}

}  // namespace

float RenderBackend::measureText(const std::string& text, float fontPixels) {
    // Counts code points; CJK glyphs are about twice as wide as Latin ones.
    float w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue a UTF-8 character that is already counted.
        if ((c & 0xC0) == 0x80) continue;
        // A lead byte from 0xE0 up starts a character of three or four bytes, which includes CJK.
        // One Latin letter and one CJK character at 20 pixels give (0.55 + 1) * 20 = 31.
        w += c >= 0xE0 ? 1.0f : 0.55f;
    }
    return w * fontPixels;
}

// Counts one call for each batch, triangle group and text, however much they hold, plus the sky in
// each pass that clears with it.
int RenderList::drawCalls() const {
    int n = 0;
    for (const CameraPass& p : passes) {
        n += static_cast<int>(p.batches.size() + p.triangles.size() + p.texts.size());
        if (p.clear == ClearFlags::Skybox && hasSky) ++n;
    }
    return n;
}

int RenderList::instanceCount() const {
    int n = 0;
    for (const CameraPass& p : passes)
        for (const MeshBatch& b : p.batches) n += static_cast<int>(b.instances.size());
    return n;
}

// Has to run before installRendering, which is where the factory is looked up. A second call
// replaces the first.
void registerGpuRenderBackend(RenderBackendFactory factory) {
    gpuFactory() = factory;
}

RenderSystem::RenderSystem(Engine& engine, std::unique_ptr<RenderBackend> backend)
    : engine_(engine), backend_(std::move(backend)) {
    // Read from the backend's name and not from the module options, so falling back to a backend
    // named "null" counts as headless too. The backend must not be null here.
    headless_ = std::string(backend_->name()) == "null";
    defaultMaterial_ = std::make_unique<Material>();
    defaultMaterial_->setColor("_Color", {1, 1, 1, 1});
    engine_.objects().add(defaultMaterial_.get());
}

RenderSystem::~RenderSystem() {
    // Retired in the body, because the materials themselves are freed when the members are
    // destroyed after it.
    if (sceneSky_) engine_.objects().retire(sceneSky_.get());
    engine_.objects().retire(defaultMaterial_.get());
}

// Builds on first use and caches by name. Primitives are tried first, so a primitive's name wins
// over an OBJ file of the same name. The unique_ptr keeps each MeshData at a fixed address while
// meshes_ grows, which matters because renderers keep a pointer to it in meshCache_.
const MeshData& RenderSystem::mesh(const std::string& name) {
    auto it = meshes_.find(name);
    if (it != meshes_.end()) return *it->second;
    auto m = std::make_unique<MeshData>();
    if (!buildPrimitiveMesh(name, *m)) {
        std::string path =
            (std::filesystem::path(engine_.config().contentDir) / "meshes" / (name + ".obj")).string();
        std::string error;
        if (!loadObjMesh(path, *m, &error)) {
            engine_.log().error("mesh \"{}\": {}; drawing a box instead", name, error);
            // The box is cached under the requested name, so the error is logged once and not
            // every frame.
            buildPrimitiveMesh("Box", *m);
        }
    }
    return *meshes_.emplace(name, std::move(m)).first->second;
}

template <class T>
static void addTo(std::vector<T*>& list, T* item, int& index) {
    // An index of zero or more means the item is already listed, so adding twice has no effect.
    if (index >= 0) return;
    index = static_cast<int>(list.size());
    list.push_back(item);
}

void RenderSystem::add(Renderer* r) {
    addTo(renderers_, r, r->registryIndex_);
}
// Moves the last renderer into the gap, so removal takes constant time but changes the order:
// removing A from A, B, C leaves C, B.
void RenderSystem::remove(Renderer* r) {
    int i = r->registryIndex_;
    if (i < 0) return;
    renderers_[static_cast<size_t>(i)] = renderers_.back();
    renderers_[static_cast<size_t>(i)]->registryIndex_ = i;
    renderers_.pop_back();
    // Must come last: when r is itself the last entry, the re-indexing above has just written i
    // into it.
    r->registryIndex_ = -1;
}

// Cameras and lights are few; their lists keep the order they were enabled in, which is what
// ties in camera depth fall back on.
void RenderSystem::add(Camera* c) {
    addTo(cameras_, c, c->registryIndex_);
}
void RenderSystem::remove(Camera* c) {
    if (c->registryIndex_ < 0) return;
    cameras_.erase(cameras_.begin() + c->registryIndex_);
    c->registryIndex_ = -1;
    // Everything behind the gap moved up by one, and a stale index would make a later remove erase
    // the wrong camera.
    for (size_t i = 0; i < cameras_.size(); ++i) cameras_[i]->registryIndex_ = static_cast<int>(i);
}
void RenderSystem::add(Light* l) {
    addTo(lights_, l, l->registryIndex_);
}
void RenderSystem::remove(Light* l) {
    if (l->registryIndex_ < 0) return;
    lights_.erase(lights_.begin() + l->registryIndex_);
    l->registryIndex_ = -1;
    for (size_t i = 0; i < lights_.size(); ++i) lights_[i]->registryIndex_ = static_cast<int>(i);
}

// The old scene's sky stays until onSceneLoaded replaces it.
void RenderSystem::onSceneUnloading(Engine&) {}

// Puts defaults in place before reading, so a bad ambient entry leaves the default colour and a
// bad sky entry leaves no sky. Each has its own try block, so an ambient error does not stop the
// sky from being read.
void RenderSystem::onSceneLoaded(Engine& engine) {
    const DataReader env = engine.scenes().environment();
    if (sceneSky_) {
        engine.objects().retire(sceneSky_.get());
        sceneSky_.reset();
    }
    skybox_ = nullptr;
    ambient_ = {0.35f, 0.37f, 0.42f, 1};
    try {
        if (auto ambient = env.find("ambient")) ambient_ = readColor(*ambient);
    } catch (const DataError& e) {
        engine.log().error("{}", e.what());
    }
    std::optional<DataReader> skyData = env.find("skybox");
    if (!skyData) {
        // No entry: the default sky. An explicit null turns the sky off.
        sceneSky_ = std::make_unique<Material>();
        sceneSky_->shader = ShaderKind::Skybox;
        engine.objects().add(sceneSky_.get());
        skybox_ = sceneSky_.get();
        return;
    }
    const DataReader sky = *skyData;
    try {
        if (sky.isNull()) return;
        if (sky.isString()) {
            Material* m = nullptr;
            try {
                m = engine.scenes().assetAs<Material>(sky.asString());
            } catch (const DataError& e) {
                sky.rethrow(e);
            }
            if (!m) sky.fail("asset \"" + sky.asString() + "\" is not a Material");
            // The asset is only referred to; sceneSky_ stays empty, so it is not retired with the
            // scene's sky.
            skybox_ = m;
        } else if (sky.isObject()) {
            // Filled as a local first. It is registered and moved into sceneSky_ only when every
            // member has been read, so a bad field leaves no half-read sky behind.
            auto m = std::make_unique<Material>();
            m->shader = ShaderKind::Skybox;
            NoReferences ctx(engine);
            const TypeInfo& type = typeOf<Material>();
            sky.forEachMember([&](const std::string& k, const DataReader& v) {
                const FieldInfo* f = type.field(k);
                if (!f) sky.fail("Material has no field \"" + k + "\"");
                try {
                    f->read(*m, v, ctx);
                } catch (const DataError& e) {
                    v.rethrow(e);
                }
            });
            engine.objects().add(m.get());
            sceneSky_ = std::move(m);
            skybox_ = sceneSky_.get();
        } else {
            sky.expected("a material asset name, a material object or null");
        }
    } catch (const DataError& e) {
        engine.log().error("{}", e.what());
    }
}

// Rewrites the whole list: one set of lights shared by all passes, then a pass per camera with its
// own culling. out is reused from frame to frame, so passes and lights are cleared first. Meshes
// are grouped into instanced batches, while lines, trails, particles and sprites become
// world-space triangles grouped by texture.
void RenderSystem::buildRenderList(RenderList& out) {
    out.screenWidth = engine_.screenWidth();
    out.screenHeight = engine_.screenHeight();
    out.passes.clear();
    out.lights.clear();
    out.ambient = ambient_;
    out.hasSky = skybox_.get() != nullptr;
    if (const Material* sky = skybox_.get()) {
        SkyData d;
        // A colour the material does not set keeps SkyData's default.
        if (sky->colors.values.count("_SkyTint")) d.top = sky->getColor("_SkyTint");
        if (sky->colors.values.count("_HorizonColor")) d.horizon = sky->getColor("_HorizonColor");
        if (sky->colors.values.count("_GroundColor")) d.ground = sky->getColor("_GroundColor");
        if (sky->colors.values.count("_SunColor")) d.sun = sky->getColor("_SunColor");
        if (sky->floats.values.count("_Exposure")) d.exposure = sky->getFloat("_Exposure");
        d.rotation = sky->getFloat("_Rotation");
        out.sky = d;
    }
    for (Light* l : lights_) {
        LightData d;
        d.type = l->lightType;
        d.position = l->transform().position();
        d.direction = l->transform().forward();
        d.color = l->color;
        d.intensity = l->intensity;
        d.range = l->range;
        out.lights.push_back(d);
    }

    // Sorts a copy, because each camera's registryIndex_ is its place in cameras_. The stable sort
    // keeps cameras of equal depth in the order they were enabled.
    std::vector<Camera*> cams = cameras_;
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    for (Camera* cam : cams) {
        CameraPass pass;
        pass.camera = cam;
        pass.viewport = cam->pixelRect();
        // A viewport under one pixel makes no pass, so its camera is missing from stats_.cameras
        // as well.
        if (pass.viewport.width < 1 || pass.viewport.height < 1) continue;
        pass.view = cam->viewMatrix();
        pass.projection = cam->projectionMatrix();
        pass.position = cam->transform().position();
        pass.clear = cam->clearFlags;
        pass.background = cam->backgroundColor;
        Frustum frustum(pass.projection * pass.view);
        const Quat camRot = cam->transform().rotation();
        const Vec3 camRight = camRot * Vec3(1, 0, 0), camUp = camRot * Vec3(0, 1, 0);

        for (Renderer* r : renderers_) {
            Entity& e = r->entity();
            if (!cam->cullingMask.contains(e.layer())) {
                ++pass.culled;
                continue;
            }
            const Material& mat = r->drawnMaterial();
            const Transform& t = e.transform();
            switch (r->renderKind()) {
                case RenderKind::Mesh: {
                    auto* mr = static_cast<MeshRenderer*>(r);
                    // The mesh is looked up by name only when the name has changed; otherwise the
                    // pointer from an earlier pass is used.
                    if (!r->meshCache_ || r->meshCacheName_ != mr->mesh.name) {
                        r->meshCache_ = &mesh(mr->mesh.name);
                        r->meshCacheName_ = mr->mesh.name;
                    }
                    const MeshData& md = *r->meshCache_;
                    const Mat4& model = t.localToWorld();
                    Vec3 s = t.lossyScale();
                    // The largest axis scales the radius, so that the sphere still covers an
                    // unevenly stretched mesh: scale (1, 3, 2) turns 0.866 into 2.598. fabs allows
                    // for negative, mirroring scales.
                    float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
                    if (!frustum.sees(Vec3(model * Vec4(md.boundsCenter, 1)), md.boundsRadius * scale)) {
                        ++pass.culled;
                        break;
                    }
                    // Shader, mesh and texture must match to share a batch. Colour, emission and
                    // effects travel per instance, so 50 boxes in 50 colours with one shader and
                    // texture are one draw call.
                    MeshBatch* batch = nullptr;
                    for (MeshBatch& b : pass.batches)
                        if (b.shader == mat.shader && b.mesh == mr->mesh.name &&
                            b.texture == mat.texture.name) {
                            batch = &b;
                            break;
                        }
                    if (!batch) {
                        pass.batches.push_back({mr->mesh.name, mat.shader, mat.texture.name, {}});
                        batch = &pass.batches.back();
                    }
                    InstanceData inst;
                    inst.model = model;
                    inst.color = mat.color();
                    // An absent factor counts as 1 and an absent emission colour as black, so
                    // setting the colour alone is enough for emission.
                    float factor =
                        mat.floats.values.count("_EmissionFactor") ? mat.getFloat("_EmissionFactor") : 1.0f;
                    Color em = mat.colors.values.count("_EmissionColor") ? mat.getColor("_EmissionColor")
                                                                         : Color{0, 0, 0, 0};
                    inst.emission = {em.r * factor, em.g * factor, em.b * factor, 1};
                    inst.fx = {mat.getFloat("_DamageFX"), mat.getFloat("_FrozenMix"),
                               mat.getFloat("_BurningMix"),
                               mat.floats.values.count("_Tile") ? mat.getFloat("_Tile") : 1.0f};
                    batch->instances.push_back(inst);
                    break;
                }
                case RenderKind::Line: {
                    auto* lr = static_cast<LineRenderer*>(r);
                    std::vector<Vec3> pts = lr->worldPositions();
                    if (pts.size() < 2) break;
                    std::vector<float> w(pts.size());
                    std::vector<Color> c(pts.size());
                    Color tint = mat.color();
                    for (size_t i = 0; i < pts.size(); ++i) {
                        // Runs from 0 at the first point to 1 at the last; the size test above
                        // keeps the divisor at 1 or more.
                        float k = static_cast<float>(i) / static_cast<float>(pts.size() - 1);
                        w[i] = lr->startWidth + (lr->endWidth - lr->startWidth) * k;
                        c[i] = times(mix(lr->startColor, lr->endColor, k), tint);
                    }
                    pushStrip(groupFor(pass, mat.texture.name, false), pts, w, c, pass.position);
                    break;
                }
                case RenderKind::Trail: {
                    auto* tr = static_cast<TrailRenderer*>(r);
                    const auto& tp = tr->points();
                    if (tp.empty()) break;
                    std::vector<Vec3> pts;
                    std::vector<float> w;
                    std::vector<Color> c;
                    // The entity's current position leads the strip, so the trail reaches it even
                    // between recorded points. It is left out when the latest point is already
                    // there, which would make a segment without length.
                    Vec3 head = t.position();
                    // Keeps the age fraction below from dividing by zero when time is 0.
                    float life = std::max(tr->time, 1e-4f);
                    if (glm::distance(head, tp.back().position) > 1e-5f) {
                        pts.push_back(head);
                        w.push_back(tr->startWidth);
                        c.push_back(tr->startColor);
                    }
                    // Walks from the head's end to the tail; testing i before the decrement lets
                    // the unsigned counter stop at 0.
                    for (size_t i = tp.size(); i-- > 0;) {
                        float k = std::clamp(tp[i].age / life, 0.0f, 1.0f);
                        pts.push_back(tp[i].position);
                        w.push_back(tr->startWidth + (tr->endWidth - tr->startWidth) * k);
                        c.push_back(mix(tr->startColor, tr->endColor, k));
                    }
                    pushStrip(groupFor(pass, mat.texture.name, false), pts, w, c, pass.position);
                    break;
                }
                case RenderKind::Particles: {
                    auto* ps = static_cast<ParticleSystem*>(r);
                    if (ps->particles().empty()) break;
                    // A Transparent shader means additive particles, which groupFor keeps apart
                    // from lines and sprites that use the same texture.
                    WorldTriangles& g =
                        groupFor(pass, mat.texture.name, mat.shader == ShaderKind::Transparent);
                    Color tint = mat.color();
                    const Mat4& model = t.localToWorld();
                    Quat rot = t.rotation();
                    for (const Particle& p : ps->particles()) {
                        // Local particles go through the entity's matrix at draw time and so
                        // follow it, while world-space ones keep their own path.
                        Vec3 pos = ps->worldSpace ? p.position : Vec3(model * Vec4(p.position, 1));
                        float half = ps->sizeOf(p) * 0.5f;
                        Color col = times(ps->colorOf(p), tint);
                        // Particles emitted with an explicit position and rotation keep that
                        // rotation; those from spawn face the camera.
                        if (p.oriented) {
                            Quat q = ps->worldSpace ? p.rotation : rot * p.rotation;
                            pushQuad(g, pos, q * Vec3(half, 0, 0), q * Vec3(0, half, 0), col);
                        } else {
                            pushQuad(g, pos, camRight * half, camUp * half, col);
                        }
                    }
                    break;
                }
                case RenderKind::Sprite: {
                    auto* sr = static_cast<SpriteRenderer*>(r);
                    WorldTriangles& g = groupFor(pass, sr->sprite.name, false);
                    // Flipping swaps the uv ends: flipX gives x = 1 and z = 0.
                    Vec4 uv{sr->flipX ? 1.0f : 0.0f, sr->flipY ? 1.0f : 0.0f, sr->flipX ? 0.0f : 1.0f,
                            sr->flipY ? 0.0f : 1.0f};
                    pushQuad(g, t.position(), t.transformVector({sr->size.x * 0.5f, 0, 0}),
                             t.transformVector({0, sr->size.y * 0.5f, 0}), times(sr->color, mat.color()), uv);
                    break;
                }
                case RenderKind::Text: {
                    auto* tm = static_cast<TextMesh*>(r);
                    if (tm->text.empty()) break;
                    WorldText wt;
                    wt.text = tm->text;
                    wt.model = t.localToWorld();
                    wt.color = times(tm->color, mat.color());
                    // With a characterSize of 1 a font pixel is 0.1 units, so font size 20 comes
                    // to 2 units. Sizes below 1 are raised to one pixel.
                    wt.fontPixels = static_cast<float>(std::max(1, tm->fontSize));
                    // Ten font pixels are one character size, as designers size 3D labels.
                    wt.unitsPerPixel = tm->characterSize / 10.0f;
                    wt.anchor = tm->anchor;
                    wt.lineSpacing = tm->lineSpacing;
                    pass.texts.push_back(std::move(wt));
                    break;
                }
                case RenderKind::None:
                    break;
            }
        }
        out.passes.push_back(std::move(pass));
    }
}

// Time moves on here, once per frame, and not in buildRenderList's camera loop, so every camera
// sees the same particles and trails however many passes there are.
void RenderSystem::onRender(Engine& engine) {
    float dt = engine.time().deltaTime();
    // Simulation first, so the list shows this frame's particles. Copy: a particle system's
    // callbacks never change the registry, but a copy keeps this loop safe should that change.
    for (Renderer* r : std::vector<Renderer*>(renderers_)) {
        if (r->renderKind() == RenderKind::Particles)
            static_cast<ParticleSystem*>(r)->simulate(dt);
        else if (r->renderKind() == RenderKind::Trail)
            static_cast<TrailRenderer*>(r)->advance(dt);
    }
    buildRenderList(list_);
    backend_->renderWorld(engine, list_);
    // frames adds up over the run; the other counts describe the latest frame only.
    ++stats_.frames;
    stats_.drawCalls = list_.drawCalls();
    stats_.instances = list_.instanceCount();
    stats_.cameras = static_cast<int>(list_.passes.size());
}

namespace {
// A backend is needed in every case, since the RenderSystem constructor uses it at once. Headless
// skips the factory without a message, a build without a factory logs a warning, and a factory
// that returns null has its error logged; all three end with the null backend.
void installRendering(Engine& engine, const ModuleOptions& options) {
    std::unique_ptr<RenderBackend> backend;
    if (!options.headless) {
        if (gpuFactory()) {
            std::string error;
            backend = gpuFactory()(engine, &error);
            if (!backend) engine.log().error("rendering: {}; drawing nothing", error);
        } else {
            engine.log().warning("rendering: this build has no GPU backend; drawing nothing");
        }
    }
    if (!backend) backend = makeNullRenderBackend();
    engine.addModule<RenderSystem>(engine, std::move(backend));
}
// Static initialisation hands the installer over, so nothing here calls it directly.
const ModuleInstallerRegistrar kRendering(50, "rendering", &installRendering);
}  // namespace

}  // namespace rs
