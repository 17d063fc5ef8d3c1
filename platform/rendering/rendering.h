#pragma once
// Rendering: cameras, mesh renderers with materials, lights, line, trail and sprite renderers, 3D
// text, particles and the scene's skybox, drawn by one of two backends behind RenderBackend: the
// null backend (headless runs) and the GL backend (the window). Both are fed the same RenderList,
// built here from the components, so what game code can observe (material values, particle
// counts, draw-call statistics, camera rays) does not depend on the backend.
//
// Frame slot: the RenderSystem module runs in onRender, after late update. It advances particles
// and trails by the frame's scaled time, builds the render list and hands it to the backend. The
// UI module (ui.h) draws its canvases on top afterwards.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/module.h"
#include "platform/scene/scene.h"

namespace rs {

class Engine;
class Entity;
class RenderSystem;

// ---- materials ------------------------------------------------------------------------------

// Named values of a material, stored in a sorted table so dumps and copies are stable.
template <class T>
struct PropertyTable {
    std::map<std::string, T> values;
    bool operator==(const PropertyTable&) const = default;
};

template <class T>
struct FieldCodec<PropertyTable<T>> : FieldCodecCopyByValue<PropertyTable<T>> {
    static void read(const DataReader& j, PropertyTable<T>& v, ReadContext& c) {
        if (!j.isObject()) j.expected("an object of named values");
        j.forEachMember(
            [&](const std::string& k, const DataReader& x) { FieldCodec<T>::read(x, v.values[k], c); });
    }
    static void write(const PropertyTable<T>& v, DataWriter& out, WriteContext& c) {
        out.beginObject();
        for (const auto& [k, x] : v.values) {
            out.key(k);
            FieldCodec<T>::write(x, out, c);
        }
        out.endObject();
    }
};

// How a material is drawn. Lit: the lit shader (colour, emission, damage flash, frozen and
// burning tints); Unlit: flat colour; Transparent: unlit and alpha blended; Skybox: a sky
// gradient with a sun, turned by "_Rotation" (degrees about the world's up axis).
enum class ShaderKind { Lit, Unlit, Transparent, Skybox };

// A picture from content/sprites/NAME.png. The name is what the scene data and the null backend
// see; the GL backend loads the file on first use.
struct SpriteRef {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const SpriteRef&) const = default;
};

template <>
struct FieldCodec<SpriteRef> : FieldCodecCopyByValue<SpriteRef> {
    static void read(const DataReader& j, SpriteRef& v, ReadContext&);
    static void write(const SpriteRef& v, DataWriter& out, WriteContext&) {
        v.name.empty() ? out.null() : out.value(v.name);
    }
};

template <>
struct FieldCodec<ShaderKind> : FieldCodecCopyByValue<ShaderKind> {
    static void read(const DataReader& j, ShaderKind& v, ReadContext&);
    static void write(ShaderKind v, DataWriter& out, WriteContext&);
};

// A material: a shader kind and named float and colour properties. Shared materials are data
// assets (content/assets/NAME.json with "type": "Material"); each renderer can make its own
// instance, so changing one enemy's damage flash leaves the others alone.
class Material : public DataAsset {
public:
    Material();
    ShaderKind shader = ShaderKind::Lit;
    SpriteRef texture;
    PropertyTable<float> floats;
    PropertyTable<Color> colors;

    // A property exists once the shader declares it, the data names it or code sets it.
    bool hasProperty(const std::string& name) const;
    float getFloat(const std::string& name) const;  // 0 when absent
    Color getColor(const std::string& name) const;  // white when absent
    void setFloat(const std::string& name, float value) { floats.values[name] = value; }
    void setColor(const std::string& name, const Color& value) { colors.values[name] = value; }
    // The main colour ("_Color", or "_BaseColor"/"_TintColor" when only those exist).
    Color color() const;
    void setColorMain(const Color& c);
    // A copy of this material's values (an instance has no asset name).
    void copyValuesFrom(const Material& other);
    // The material this one was made from, for instances.
    const Material* origin() const { return origin_; }

private:
    friend class Renderer;
    friend class RenderSystem;
    const Material* origin_ = nullptr;
};

// ---- renderers ------------------------------------------------------------------------------

// Primitive meshes and meshes from content/meshes/NAME.obj.
struct MeshRef {
    std::string name = "Box";  // Box (or Cube), Sphere, Capsule, Cylinder, Plane, Quad, or a file name
    bool operator==(const MeshRef&) const = default;
};
template <>
struct FieldCodec<MeshRef> : FieldCodecCopyByValue<MeshRef> {
    static void read(const DataReader& j, MeshRef& v, ReadContext&);
    static void write(const MeshRef& v, DataWriter& out, WriteContext&) { out.value(v.name); }
};

// Triangle meshes on the CPU: what the GL backend uploads and what culling bounds come from.
struct MeshData {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
    Vec3 boundsCenter{0};
    float boundsRadius = 0;
};
// Box (Cube), Sphere, Capsule, Cylinder, Plane, Quad. False for other names.
bool buildPrimitiveMesh(const std::string& name, MeshData& out);
// A Wavefront OBJ file (positions, optional uvs and normals, polygons). False with a reason.
bool loadObjMesh(const std::string& path, MeshData& out, std::string* error);

enum class RenderKind : uint8_t { None, Mesh, Line, Trail, Sprite, Text, Particles };

// Base of everything that draws in the world. Show/hide is the component's enabled flag.
class Renderer : public Component {
public:
    ~Renderer() override;
    // The shared material from the scene data (may be null: the engine's default material).
    Ref<Material> sharedMaterial;
    // Overrides applied to this renderer's own instance when it wakes.
    PropertyTable<float> floats;
    PropertyTable<Color> colors;

    // This renderer's own material instance, made on first use from the shared one.
    Material& material();
    // What is drawn: the instance if one exists, else the shared material, else the default.
    const Material& drawnMaterial() const;
    bool hasInstance() const { return instance_ != nullptr; }
    void setSharedMaterial(Material* m);
    bool isVisible() const { return isActiveAndEnabled(); }
    RenderKind renderKind() const { return kind_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;

protected:
    friend class RenderSystem;
    std::unique_ptr<Material> instance_;
    int registryIndex_ = -1;
    RenderKind kind_ = RenderKind::None;
    const MeshData* meshCache_ = nullptr;  // resolved by the render system
    std::string meshCacheName_;
};

class MeshRenderer : public Renderer {
public:
    MeshRenderer() { kind_ = RenderKind::Mesh; }
    MeshRef mesh;
};

enum class LightType { Directional, Point };
template <>
struct FieldCodec<LightType> : FieldCodecCopyByValue<LightType> {
    static void read(const DataReader& j, LightType& v, ReadContext&);
    static void write(LightType v, DataWriter& out, WriteContext&) {
        out.value(v == LightType::Directional ? "Directional" : "Point");
    }
};

class Light : public Component {
public:
    LightType lightType = LightType::Point;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;
    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderSystem;
    int registryIndex_ = -1;
};

// A strip through points, facing the camera.
class LineRenderer : public Renderer {
public:
    LineRenderer();
    std::vector<Vec3> positions;
    bool useWorldSpace = true;
    float startWidth = 0.1f, endWidth = 0.1f;
    Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 1};

    int positionCount() const { return static_cast<int>(positions.size()); }
    void setPositionCount(int n) { positions.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
    void setPosition(int index, const Vec3& p) {
        if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = p;
    }
    Vec3 getPosition(int index) const {
        return index >= 0 && index < positionCount() ? positions[static_cast<size_t>(index)] : Vec3(0);
    }
    // The points in world space.
    std::vector<Vec3> worldPositions() const;
};

// A ribbon behind a moving entity: a point every minVertexDistance, each living `time` seconds.
class TrailRenderer : public Renderer {
public:
    TrailRenderer();
    float time = 0.5f;
    float minVertexDistance = 0.1f;
    float startWidth = 0.2f, endWidth = 0;
    Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 0};
    bool emitting = true;

    void clear() { points_.clear(); }
    int pointCount() const { return static_cast<int>(points_.size()); }
    // Advances the trail by dt seconds; called by the render system every frame.
    void advance(float dt);
    struct Point {
        Vec3 position;
        float age;
    };
    const std::vector<Point>& points() const { return points_; }

    void onEnable() override;

private:
    std::vector<Point> points_;
};

// A picture on a quad in the entity's xy plane (facing its -z, towards a camera looking along +z).
class SpriteRenderer : public Renderer {
public:
    SpriteRenderer();
    SpriteRef sprite;
    Color color{1, 1, 1, 1};
    Vec2 size{1, 1};
    bool flipX = false, flipY = false;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
template <>
struct FieldCodec<TextAnchor> : FieldCodecCopyByValue<TextAnchor> {
    static void read(const DataReader& j, TextAnchor& v, ReadContext&);
    static void write(TextAnchor v, DataWriter& out, WriteContext&);
};
// 0 left, 0.5 centre, 1 right; 0 bottom, 0.5 middle, 1 top.
Vec2 anchorFraction(TextAnchor a);

// A text label in the world, in the entity's xy plane like a sprite.
class TextMesh : public Renderer {
public:
    TextMesh();
    std::string text;
    Color color{1, 1, 1, 1};
    float characterSize = 0.1f;  // world units per font pixel row over 10
    int fontSize = 32;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    float lineSpacing = 1;
};

// ---- particles ------------------------------------------------------------------------------

struct Particle {
    Vec3 position;  // world space, or the system's own space when not simulated in world space
    Vec3 velocity;
    Quat rotation;
    float age = 0, lifetime = 1, size = 1;
    bool oriented = false;  // keeps `rotation` (decals) instead of facing the camera
};

class ParticleSystem : public Renderer {
public:
    ParticleSystem();
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    float endSizeFactor = 1;  // size at the end of life relative to the start
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};
    float rateOverTime = 10;  // particles per second while playing
    int burstCount = 0;       // particles emitted at once when playback starts
    int maxParticles = 1000;
    float gravityModifier = 0;
    float shapeAngle = 25;  // cone half-angle in degrees about the system's +z
    float shapeRadius = 0;  // emission from a disc of this radius
    bool worldSpace = false;
    float randomizeLifetime = 0;  // each lifetime is startLifetime * (1 - r * random [0, 1])

    void play(bool withChildren = true);
    void stop(bool withChildren = true);  // no new particles; the living ones finish
    void pause(bool withChildren = true);
    void clear(bool withChildren = true);
    void emit(int count);
    // One particle at a world position with a fixed orientation (decals, impacts).
    void emit(const Vec3& position, const Quat& rotation, float size = -1, float lifetime = -1);
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isEmitting() const { return playing_ && !stopped_; }
    bool isAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float playbackTime() const { return time_; }

    // Advances the simulation by dt seconds; called by the render system every frame.
    void simulate(float dt);
    // The particle's colour and size at its age.
    Color colorOf(const Particle& p) const;
    float sizeOf(const Particle& p) const;

    void awake() override;

private:
    template <class F>
    void forTree(bool withChildren, F&& f);
    void spawn(int count);
    float random01();
    std::vector<Particle> particles_;
    bool playing_ = false, paused_ = false, stopped_ = false;
    float time_ = 0, emitDebt_ = 0;
    uint64_t rng_ = 0;
};

// ---- cameras --------------------------------------------------------------------------------

struct CameraRay {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 point(float distance) const { return origin + direction * distance; }
};

enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };
template <>
struct FieldCodec<ClearFlags> : FieldCodecCopyByValue<ClearFlags> {
    static void read(const DataReader& j, ClearFlags& v, ReadContext&);
    static void write(ClearFlags v, DataWriter& out, WriteContext&);
};

// Pixel rectangle, origin at the bottom left.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
};

class Camera : public Component {
public:
    Camera();
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in world units
    Vec4 rect{0, 0, 1, 1};       // viewport x, y, width, height as screen fractions
    LayerMask cullingMask{0xffffffffu};
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    float depth = 0;  // cameras draw in increasing depth

    // The tagged "MainCamera" that is enabled, first by depth order; null when none.
    static Camera* main(Engine& engine);

    PixelRect pixelRect() const;
    float aspect() const;
    Mat4 viewMatrix() const;        // world to GL eye space (the camera looks along its own +z)
    Mat4 projectionMatrix() const;  // eye to clip space
    Mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

    // A ray from the near plane through a screen point in pixels (bottom-left origin).
    CameraRay screenPointToRay(Vec2 screen) const;
    CameraRay viewportPointToRay(Vec2 viewport) const;
    // (x, y) as viewport fractions, z the distance in front of the camera.
    Vec3 viewportToWorldPoint(const Vec3& viewport) const;
    Vec3 screenToWorldPoint(const Vec3& screen) const;
    // x, y in viewport fractions (or pixels), z the distance along the camera's forward.
    Vec3 worldToViewportPoint(const Vec3& world) const;
    Vec3 worldToScreenPoint(const Vec3& world) const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderSystem;
    int registryIndex_ = -1;
};

// ---- the render list, the backends' input ---------------------------------------------------

// Per-instance values of the lit shader. fx = (damage flash, frozen mix, burning mix, emission
// factor).
struct InstanceData {
    Mat4 model{1};
    Color color;
    Color emission{0, 0, 0, 0};
    Vec4 fx{0};
};

struct MeshBatch {
    std::string mesh;
    ShaderKind shader = ShaderKind::Lit;
    std::string texture;
    std::vector<InstanceData> instances;
};

// Camera-facing or free geometry drawn with one texture (lines, trails, particles, sprites, text).
struct WorldVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
};
struct WorldTriangles {
    std::string texture;  // "" white; "font" the font atlas; else a sprite name
    bool additive = false;
    std::vector<WorldVertex> vertices;  // three per triangle
};
// Text in the world, laid out by the backend that owns the font.
struct WorldText {
    std::string text;
    Mat4 model{1};
    Color color;
    float fontPixels = 32;
    float unitsPerPixel = 0.01f;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    float lineSpacing = 1;
};

struct LightData {
    LightType type = LightType::Point;
    Vec3 position{0}, direction{0, -1, 0};
    Color color;
    float intensity = 1, range = 10;
};

struct CameraPass {
    const Camera* camera = nullptr;
    PixelRect viewport;
    Mat4 view{1}, projection{1};
    Vec3 position{0};
    ClearFlags clear = ClearFlags::Skybox;
    Color background;
    std::vector<MeshBatch> batches;
    std::vector<WorldTriangles> triangles;
    std::vector<WorldText> texts;
    int culled = 0;  // renderers outside the view or the culling mask
};

struct SkyData {
    Color top{0.25f, 0.45f, 0.8f, 1}, horizon{0.75f, 0.82f, 0.9f, 1}, ground{0.35f, 0.33f, 0.3f, 1};
    Color sun{1, 0.95f, 0.8f, 1};
    float rotation = 0;  // degrees about the world's up axis
    float exposure = 1;
};

struct RenderList {
    int screenWidth = 0, screenHeight = 0;
    std::vector<CameraPass> passes;  // in depth order
    std::vector<LightData> lights;
    Color ambient{0.35f, 0.37f, 0.42f, 1};
    SkyData sky;
    bool hasSky = true;

    // Draw calls a backend issues for this list: one per mesh batch, triangle group and text,
    // plus one sky per pass that clears to the skybox.
    int drawCalls() const;
    int instanceCount() const;
};

// Screen-space drawing (the UI and the debug overlay), in pixels with the origin at the bottom
// left, drawn in order on top of the 3D view.
struct ScreenItem {
    enum Kind { Quad, Polygon, Text } kind = Quad;
    PixelRect rect;
    Color color;
    std::string sprite;           // Quad/Polygon: "" for plain colour
    Vec4 uv{0, 0, 1, 1};          // Quad: the part of the sprite shown (u0, v0, u1, v1)
    std::vector<Vec2> polygon;    // Polygon: a fan around polygon[0], in pixels
    std::vector<Vec2> polygonUv;  // Polygon: uv per point
    std::string text;             // Text
    float fontPixels = 16;        // Text: line height in pixels
    TextAnchor align = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    PixelRect clip{0, 0, 0, 0};  // width 0: no clipping
};
struct ScreenDrawList {
    std::vector<ScreenItem> items;
    void clear() { items.clear(); }
};

struct RenderStats {
    int frames = 0;
    int drawCalls = 0;
    int instances = 0;
    int cameras = 0;
    int screenItems = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;
    virtual void renderWorld(Engine& engine, const RenderList& list) = 0;
    virtual void renderScreen(Engine& engine, const ScreenDrawList& list) = 0;
    // Width in pixels of a line of text at a height; the null backend estimates it so that
    // headless layout matches closely enough for tests, the GL backend measures the font.
    virtual float measureText(const std::string& text, float fontPixels);
    // The last finished frame as tightly packed RGBA rows, top row first. False if none.
    virtual bool readFrame(int& width, int& height, std::vector<unsigned char>& rgba) {
        (void)width, (void)height, (void)rgba;
        return false;
    }
};

using RenderBackendFactory = std::unique_ptr<RenderBackend> (*)(Engine&, std::string* error);
// The GL backend registers itself; a window build uses it for non-headless engines.
void registerGpuRenderBackend(RenderBackendFactory factory);
std::unique_ptr<RenderBackend> makeNullRenderBackend();

// Reads a PNG (or another format the image loader knows) as RGBA rows, top row first. False with
// a reason. Screenshots are checked with it.
bool readImageFile(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba,
                   std::string* error);

// ---- the module -----------------------------------------------------------------------------

class RenderSystem : public EngineModule {
public:
    RenderSystem(Engine& engine, std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;

    RenderBackend& backend() { return *backend_; }
    bool headless() const { return headless_; }

    // The scene's sky: set from the scene's "environment" ({"skybox": "asset name" or an
    // inline material, "ambient": colour}); null means the cameras' background colour.
    Material* skybox() const { return skybox_.get(); }
    void setSkybox(Material* m) { skybox_ = m; }
    Color ambient() const { return ambient_; }
    void setAmbient(const Color& c) { ambient_ = c; }
    // The engine's default material (white, lit).
    const Material& defaultMaterial() const { return *defaultMaterial_; }

    // Builds the frame's render list (also what the benchmarks measure).
    void buildRenderList(RenderList& out);
    const RenderList& lastList() const { return list_; }
    const RenderStats& stats() const { return stats_; }
    // Mesh data by name: primitives, or content/meshes/NAME.obj loaded on first use (a file that
    // cannot be read logs one error line and draws as a box).
    const MeshData& mesh(const std::string& name);

    // Registries the components keep themselves in while enabled.
    void add(Renderer* r);
    void remove(Renderer* r);
    void add(Camera* c);
    void remove(Camera* c);
    void add(Light* l);
    void remove(Light* l);
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Renderer*>& renderers() const { return renderers_; }

    void onRender(Engine& engine) override;
    void onSceneLoaded(Engine& engine) override;
    void onSceneUnloading(Engine& engine) override;

private:
    Engine& engine_;
    std::unique_ptr<RenderBackend> backend_;
    bool headless_ = true;
    std::vector<Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    Ref<Material> skybox_;
    std::unique_ptr<Material> sceneSky_;  // an inline sky from the environment
    std::unique_ptr<Material> defaultMaterial_;
    Color ambient_{0.35f, 0.37f, 0.42f, 1};
    RenderList list_;
    std::map<std::string, std::unique_ptr<MeshData>> meshes_;
    RenderStats stats_;
};

// The render system of an engine, or null when no modules are installed.
RenderSystem* renderSystem(Engine& engine);

}  // namespace rs
