// The world's drawable components and lights; each keeps itself in the render system's
// registry while it is enabled, so a frame visits only what can be seen.
#include <algorithm>

#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"

namespace rs {

// Holds the material handling of renderers and the behaviour of lights, lines and trails. A
// renderer draws with its own material instance if it has one, then with its shared material, then
// with a default. The instance is made by the first call of material(), which awake makes when
// scene data carries overrides, and is given up by setSharedMaterial or the destructor. Callers of
// renderSystem test for null, so components also work in an engine without that module.
RenderSystem* renderSystem(Engine& engine) {
    return engine.module<RenderSystem>();
}

namespace {
const Material& fallbackMaterial() {
    // Immutable: used only when a renderer is drawn by an engine without a render system.
    static const Material m;
    return m;
}
}  // namespace

Renderer::~Renderer() {
    // This runs before the member itself is destroyed, so the table is handed a material that
    // still exists. An instance without a table has nothing to retire from.
    if (instance_ && instance_->table()) instance_->table()->retire(instance_.get());
}

// The first call copies the current material, and later calls return that same copy. Changes to it
// leave the shared material alone, and later changes to the shared material do not reach it.
Material& Renderer::material() {
    if (!instance_) {
        instance_ = std::make_unique<Material>();
        const Material* from = sharedMaterial.get();
        if (!from) {
            RenderSystem* rs = renderSystem(engine());
            from = rs ? &rs->defaultMaterial() : &fallbackMaterial();
        }
        instance_->copyValuesFrom(*from);
        // copyValuesFrom leaves origin_ alone, so the source is recorded here.
        instance_->origin_ = from;
        engine().objects().add(instance_.get());
    }
    return *instance_;
}

// Follows the same order of choice as material() but creates nothing, so drawing never gives a
// renderer its own instance.
const Material& Renderer::drawnMaterial() const {
    if (instance_) return *instance_;
    if (const Material* m = sharedMaterial.get()) return *m;
    if (RenderSystem* rs = renderSystem(engine())) return rs->defaultMaterial();
    return fallbackMaterial();
}

void Renderer::setSharedMaterial(Material* m) {
    sharedMaterial = m;
    if (instance_) {
        // A new shared material replaces the instance: the renderer shows the new one.
        engine().objects().retire(instance_.get());
        instance_.reset();
    }
}

void Renderer::awake() {
    // Without overrides the renderer goes on sharing its material; calling material() here would
    // make a needless copy.
    if (floats.values.empty() && colors.values.empty()) return;
    Material& m = material();
    // Written over the copied values, so where both hold a name the renderer's own value wins.
    for (const auto& [k, v] : floats.values) m.setFloat(k, v);
    for (const auto& [k, v] : colors.values) m.setColor(k, v);
}

void Renderer::onEnable() {
    if (RenderSystem* rs = renderSystem(engine())) rs->add(this);
}
void Renderer::onDisable() {
    if (RenderSystem* rs = renderSystem(engine())) rs->remove(this);
}

void Light::onEnable() {
    if (RenderSystem* rs = renderSystem(engine())) rs->add(this);
}
void Light::onDisable() {
    if (RenderSystem* rs = renderSystem(engine())) rs->remove(this);
}

LineRenderer::LineRenderer() {
    kind_ = RenderKind::Line;
}

std::vector<Vec3> LineRenderer::worldPositions() const {
    // World-space points go out as they are; local ones pass through the transform on each call,
    // so the line follows its entity.
    if (useWorldSpace) return positions;
    std::vector<Vec3> out;
    out.reserve(positions.size());
    for (const Vec3& p : positions) out.push_back(transform().transformPoint(p));
    return out;
}

TrailRenderer::TrailRenderer() {
    kind_ = RenderKind::Trail;
}

void TrailRenderer::onEnable() {
    // Old points are dropped first, or the trail would stretch from where it was disabled to where
    // it is enabled again.
    points_.clear();
    Renderer::onEnable();
}

void TrailRenderer::advance(float dt) {
    // Ageing comes before adding, so a new point starts at age 0. With dt 0.1 and time 0.25 it is
    // kept at 0.1 and 0.2 and removed at 0.3.
    for (Point& p : points_) p.age += dt;
    points_.erase(
        std::remove_if(points_.begin(), points_.end(), [&](const Point& p) { return p.age > time; }),
        points_.end());
    // Checked only after ageing, so a trail that stops emitting still fades out.
    if (!emitting) return;
    Vec3 here = transform().position();
    // Measured from the last stored point, not from the last frame, so slow movement adds up: at
    // 0.04 a step and a minimum of 0.1, the third step adds a point. The empty test must come
    // first, as back() needs an element.
    if (points_.empty() || glm::distance(points_.back().position, here) >= minVertexDistance)
        points_.push_back({here, 0});
}

SpriteRenderer::SpriteRenderer() {
    kind_ = RenderKind::Sprite;
}
TextMesh::TextMesh() {
    kind_ = RenderKind::Text;
}

RS_COMPONENT(Renderer, "Renderer") {
    // "material" stands for the shared material, so setting this field creates no instance; floats
    // and colors are the overrides awake looks at.
    t.field("material", &Renderer::sharedMaterial);
    t.field("floats", &Renderer::floats);
    t.field("colors", &Renderer::colors);
}

RS_COMPONENT(MeshRenderer, "MeshRenderer") {
    t.base<Renderer>();
    t.field("mesh", &MeshRenderer::mesh);
}

RS_COMPONENT(Light, "Light") {
    t.field("lightType", &Light::lightType);
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity);
    t.field("range", &Light::range);
}

RS_COMPONENT(LineRenderer, "LineRenderer") {
    t.base<Renderer>();
    t.field("positions", &LineRenderer::positions);
    t.field("useWorldSpace", &LineRenderer::useWorldSpace);
    t.field("startWidth", &LineRenderer::startWidth);
    t.field("endWidth", &LineRenderer::endWidth);
    t.field("startColor", &LineRenderer::startColor);
    t.field("endColor", &LineRenderer::endColor);
}

RS_COMPONENT(TrailRenderer, "TrailRenderer") {
    t.base<Renderer>();
    t.field("time", &TrailRenderer::time);
    t.field("minVertexDistance", &TrailRenderer::minVertexDistance);
    t.field("startWidth", &TrailRenderer::startWidth);
    t.field("endWidth", &TrailRenderer::endWidth);
    t.field("startColor", &TrailRenderer::startColor);
    t.field("endColor", &TrailRenderer::endColor);
    t.field("emitting", &TrailRenderer::emitting);
}

RS_COMPONENT(SpriteRenderer, "SpriteRenderer") {
    t.base<Renderer>();
    t.field("sprite", &SpriteRenderer::sprite);
    t.field("color", &SpriteRenderer::color);
    t.field("size", &SpriteRenderer::size);
    t.field("flipX", &SpriteRenderer::flipX);
    t.field("flipY", &SpriteRenderer::flipY);
}

RS_COMPONENT(TextMesh, "TextMesh") {
    t.base<Renderer>();
    t.field("text", &TextMesh::text);
    t.field("color", &TextMesh::color);
    t.field("characterSize", &TextMesh::characterSize);
    t.field("fontSize", &TextMesh::fontSize);
    t.field("anchor", &TextMesh::anchor);
    t.field("lineSpacing", &TextMesh::lineSpacing);
}

}  // namespace rs
