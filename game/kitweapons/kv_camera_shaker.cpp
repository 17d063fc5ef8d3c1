#include "game/kitweapons/kv_camera_shaker.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/core/engine.h"
#include "platform/core/entity.h"
#include "platform/rendering/rendering.h"

namespace game::kv {

namespace {

// The shaker on `e` or one of its parents, or null.
rs::Component* shakerAbove(rs::Entity& e) {
    for (rs::Transform* t = &e.transform(); t; t = t->parent())
        if (rs::Component* c = ShakerOn(&t->entity())) return c;
    return nullptr;
}

bool sees(const rs::Camera& camera, const rs::Vec3& point) {
    const rs::Vec3 v = camera.worldToViewportPoint(point);
    return v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}

}  // namespace

rs::Component* ShakerOn(rs::Entity* e) {
    if (!e) return nullptr;
    for (const auto& c : e->components())
        if (!c->destroyed() && dynamic_cast<KvCameraShaker*>(c.get())) return c.get();
    return nullptr;
}

rs::Component* FindPlayerCamera(rs::Engine& engine, bool orSplitScreen) {
    if (rs::Entity* e = engine.find("PlayerCamera")) return ShakerOn(e);
    if (orSplitScreen) return ShakerOn(engine.find("MutiplayerCamera"));
    return nullptr;
}

KvCameraShaker* ShakerOf(rs::Component* camera) {
    return camera && !camera->destroyed() ? dynamic_cast<KvCameraShaker*>(camera) : nullptr;
}

void ShakeCamerasThatSee(rs::Engine& engine, const rs::Vec3& point, float factor, float duration,
                         ShakeKind kind, rs::Component* blind) {
    // Soldiers' shots come here many times a second: nothing is allocated. Past eight rigs one
    // could be shaken twice, which only restarts its shake.
    std::array<rs::Component*, 8> shaken{};
    size_t count = 0;
    auto shake = [&](rs::Component* c) {
        KvCameraShaker* s = ShakerOf(c);
        const auto end = shaken.begin() + static_cast<std::ptrdiff_t>(count);
        if (!s || std::find(shaken.begin(), end, c) != end) return;
        if (count < shaken.size()) shaken[count++] = c;
        if (kind == ShakeKind::Blast)
            s->ExplosionShake(factor, duration);
        else
            s->Shake(factor, duration);
    };
    auto ask = [&](rs::Camera* cam) {
        if (cam && cam->isActiveAndEnabled())
            if (rs::Component* s = shakerAbove(cam->entity()); s && sees(*cam, point)) shake(s);
    };
    // The render module keeps the drawing cameras; without one every enabled camera is asked.
    if (rs::RenderSystem* r = rs::renderSystem(engine))
        for (rs::Camera* cam : r->cameras()) ask(cam);
    else
        for (rs::Camera* cam : engine.findObjectsOfType<rs::Camera>()) ask(cam);
    if (blind && !blind->destroyed() && blind->entity().activeInHierarchy() &&
        !blind->entity().getComponentInChildren<rs::Camera>())
        shake(blind);
}

}  // namespace game::kv
