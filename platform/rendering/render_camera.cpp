// Cameras. The engine's own axes put forward on +z while GL's eye space looks down -z, so the view
// matrix is the inverse of the camera's rigid pose followed by a flip of z.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"

namespace rs {

// Finds the main camera and converts between world points, viewport fractions, screen pixels and
// rays. The screen functions turn pixels into viewport fractions through pixelRect and leave the
// rest to the viewport ones. Those work in a local space with +z forward, built from the entity's
// position and rotation but not its scale. Near plane, field of view and rect are clamped at each
// use, not when they are set, so functions that must agree repeat the same clamps.
Camera::Camera() = default;

// The lowest depth wins, so -1 beats 0, and on a tie the camera met first stays. Returns null when
// no active camera carries the tag.
Camera* Camera::main(Engine& engine) {
    Camera* best = nullptr;
    auto consider = [&](Camera* c) {
        if (!c->isActiveAndEnabled() || !c->entity().compareTag("MainCamera")) return;
        if (!best || c->depth < best->depth) best = c;
    };
    if (RenderSystem* rs = renderSystem(engine)) {
        for (Camera* c : rs->cameras()) consider(c);
    } else {
        for (Camera* c : engine.findObjectsOfType<Camera>()) consider(c);
    }
    return best;
}

PixelRect Camera::pixelRect() const {
    float w = static_cast<float>(engine().screenWidth()), h = static_cast<float>(engine().screenHeight());
    // Edges are clamped rather than sizes, so a rect reaching past the screen is cut off: x 0.75
    // with width 0.5 on 800 pixels gives x 600 and width 200. A negative width ends as 0.
    float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

float Camera::aspect() const {
    PixelRect r = pixelRect();
    // An empty rect would divide by zero here, so it falls back to 16:9.
    return r.height > 0 && r.width > 0 ? r.width / r.height : 16.0f / 9.0f;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    Mat4 pose = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    Mat4 flip = glm::scale(Mat4(1), Vec3(1, 1, -1));
    // The flip is applied after the inverse: a point 5 units ahead is at z 5 in camera space and
    // leaves here at -5.
    return flip * glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
    float a = aspect();
    // Keeps the depth range from collapsing: near 0 and far 0 become 0.0001 and 0.0011.
    float n = std::max(nearClipPlane, 1e-4f), f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        // The size is half the height: 5 with aspect 2 shows an area 20 wide and 10 high.
        float h = orthographicSize;
        return glm::ortho(-h * a, h * a, -h, h, n, f);
    }
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)), a, n, f);
}

CameraRay Camera::viewportPointToRay(Vec2 v) const {
    const Transform& t = transform();
    float a = aspect();
    float n = std::max(nearClipPlane, 1e-4f);
    Vec2 ndc = v * 2.0f - 1.0f;
    CameraRay ray;
    if (orthographic) {
        // Orthographic rays are parallel: the viewport point moves the origin across the near
        // plane, and the direction is the same for all.
        Vec3 local(ndc.x * orthographicSize * a, ndc.y * orthographicSize, n);
        ray.origin = t.position() + t.rotation() * local;
        ray.direction = t.forward();
        return ray;
    }
    float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
    // With z at 1, scaling by n puts the origin on the near plane. For 90 degrees, aspect 1 and
    // viewport (1, 0.5), local is (1, 0, 1), and near 0.1 starts the ray at offset (0.1, 0, 0.1).
    Vec3 local(ndc.x * tanHalf * a, ndc.y * tanHalf, 1);
    ray.origin = t.position() + t.rotation() * (local * n);
    ray.direction = glm::normalize(t.rotation() * local);
    return ray;
}

CameraRay Camera::screenPointToRay(Vec2 s) const {
    PixelRect r = pixelRect();
    Vec2 v(r.width > 0 ? (s.x - r.x) / r.width : 0.5f, r.height > 0 ? (s.y - r.y) / r.height : 0.5f);
    return viewportPointToRay(v);
}

// v.z is the depth along the forward axis, not the straight distance. In perspective x and y grow
// with it, so at depth 0 every viewport point lands on the camera's position.
Vec3 Camera::viewportToWorldPoint(const Vec3& v) const {
    const Transform& t = transform();
    float a = aspect();
    Vec2 ndc = Vec2(v.x, v.y) * 2.0f - 1.0f;
    if (orthographic)
        return t.position() +
               t.rotation() * Vec3(ndc.x * orthographicSize * a, ndc.y * orthographicSize, v.z);
    float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
    return t.position() + t.rotation() * Vec3(ndc.x * tanHalf * a * v.z, ndc.y * tanHalf * v.z, v.z);
}

Vec3 Camera::screenToWorldPoint(const Vec3& s) const {
    PixelRect r = pixelRect();
    return viewportToWorldPoint(
        {r.width > 0 ? (s.x - r.x) / r.width : 0.5f, r.height > 0 ? (s.y - r.y) / r.height : 0.5f, s.z});
}

Vec3 Camera::worldToViewportPoint(const Vec3& w) const {
    const Transform& t = transform();
    Vec3 local = glm::inverse(t.rotation()) * (w - t.position());
    float a = aspect();
    if (orthographic)
        return {local.x / (orthographicSize * a) * 0.5f + 0.5f, local.y / orthographicSize * 0.5f + 0.5f,
                local.z};
    float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
    // Only the divisor is kept away from zero; the returned z is the real depth. Callers need its
    // sign, because a point behind the camera comes out mirrored: local (1, 0, -2) at 90 degrees
    // and aspect 1 gives x 0.25 although it lies to the right.
    float z = std::fabs(local.z) < 1e-6f ? 1e-6f : local.z;
    return {local.x / (z * tanHalf * a) * 0.5f + 0.5f, local.y / (z * tanHalf) * 0.5f + 0.5f, local.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& w) const {
    Vec3 v = worldToViewportPoint(w);
    PixelRect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

void Camera::onEnable() {
    if (RenderSystem* rs = renderSystem(engine())) rs->add(this);
}
void Camera::onDisable() {
    if (RenderSystem* rs = renderSystem(engine())) rs->remove(this);
}

RS_COMPONENT(Camera, "Camera") {
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("nearClipPlane", &Camera::nearClipPlane);
    t.field("farClipPlane", &Camera::farClipPlane);
    t.field("orthographic", &Camera::orthographic);
    t.field("orthographicSize", &Camera::orthographicSize);
    t.field("rect", &Camera::rect);
    t.field("cullingMask", &Camera::cullingMask);
    t.field("clearFlags", &Camera::clearFlags);
    t.field("backgroundColor", &Camera::backgroundColor);
    t.field("depth", &Camera::depth);
}

}  // namespace rs
