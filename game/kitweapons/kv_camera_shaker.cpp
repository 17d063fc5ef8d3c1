#include "game/kitweapons/kv_camera_shaker.h"

#include "platform/core/engine.h"
#include "platform/core/entity.h"

namespace game::kv {

namespace {
rs::Component* shakerOn(rs::Entity* e) {
    if (!e) return nullptr;
    for (const auto& c : e->components())
        if (!c->destroyed() && dynamic_cast<KvCameraShaker*>(c.get())) return c.get();
    return nullptr;
}
}  // namespace

rs::Component* FindPlayerCamera(rs::Engine& engine, bool orSplitScreen) {
    if (rs::Entity* e = engine.find("PlayerCamera")) return shakerOn(e);
    if (orSplitScreen) return shakerOn(engine.find("MutiplayerCamera"));
    return nullptr;
}

KvCameraShaker* ShakerOf(rs::Component* camera) {
    return camera ? dynamic_cast<KvCameraShaker*>(camera) : nullptr;
}

}  // namespace game::kv
