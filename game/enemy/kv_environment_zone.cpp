/*
 * Lends a player character's camera a different target height for as long as the character is
 * inside the trigger. Entering stores the camera's old target and sets the zone's; leaving, or
 * disabling the zone, puts the old one back. The lists inside_ and heightBefore_ run in parallel,
 * so the same index must mean the same character in both.
 */
#include "game/enemy/kv_environment_zone.h"

#include <algorithm>

#include "game/common/tags.h"
#include "game/enemy/kv_camera_height.h"
#include "game/topdown/kv_char_controller_link.h"

namespace game {

RS_COMPONENT(KvEnvironmentZone, "KvEnvironmentZone") {
    t.field("CameraHeight", &KvEnvironmentZone::CameraHeight);
}

namespace {

// Returns the first camera-height component not yet destroyed, or null, also for a null entity.
KvCameraHeight* heightOn(rs::Entity* e) {
    if (!e) return nullptr;
    for (const auto& c : e->components())
        if (auto* h = dynamic_cast<KvCameraHeight*>(c.get()); h && !c->destroyed()) return h;
    return nullptr;
}

}  // namespace

KvCameraHeight* KvEnvironmentZone::CameraOf(const rs::Entity& character) {
    for (const auto& c : character.components())
        if (auto* link = dynamic_cast<KvCharControllerLink*>(c.get()); link && !c->destroyed())
            return heightOn(link->PlayerCamera());
    return nullptr;
}

void KvEnvironmentZone::onTriggerEnter(rs::Collider& other) {
    rs::Entity& e = other.entity();
    if (!e.compareTag(tags::Player)) return;
    // A height is stored only when Enter() reports a new occupant; a second push for the same
    // character would shift the parallel lists.
    if (!occupants_.Enter(inside_, e)) return;
    KvCameraHeight* cam = CameraOf(e);
    // A character without such a camera still gets an entry, filled with the zone's height, to
    // keep the indexes aligned.
    heightBefore_.push_back(cam ? cam->TargetHeight() : CameraHeight);
    if (cam) cam->SetTargetHeight(CameraHeight);
}

void KvEnvironmentZone::restore(rs::Entity& character, size_t index) {
    if (index < heightBefore_.size()) {
        if (KvCameraHeight* cam = CameraOf(character)) cam->SetTargetHeight(heightBefore_[index]);
        heightBefore_.erase(heightBefore_.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void KvEnvironmentZone::onTriggerExit(rs::Collider& other) {
    rs::Entity& e = other.entity();
    const auto it = std::find_if(inside_.begin(), inside_.end(),
                                 [&](const rs::Ref<rs::Entity>& r) { return r.get() == &e; });
    if (it == inside_.end()) return;
    // Taken before Leave() is given the list to change, since restore() needs the old position.
    const size_t index = static_cast<size_t>(it - inside_.begin());
    if (occupants_.Leave(inside_, e)) restore(e, index);
}

void KvEnvironmentZone::onDisable() {
    // A zone switched off lets the cameras of everyone inside back down.
    for (size_t i = inside_.size(); i-- > 0;)
        if (rs::Entity* e = inside_[i].get()) restore(*e, i);
    occupants_.Clear(inside_);
    heightBefore_.clear();
}

}  // namespace game
