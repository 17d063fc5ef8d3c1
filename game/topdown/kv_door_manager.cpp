/*
 * Slides door panels along their local x while an admitted character stands in the trigger.
 * Trigger reports maintain inside_, the list of who is there; the frame step prunes it, closes the
 * door once it is empty and eases the panels toward DoorX or 0. IsActive acts as the lock:
 * toggling it updates the colours and the navigation carving together, and while it is false the
 * panels head back to 0. Action records whether the door is meant to be open.
 */
#include "game/topdown/kv_door_manager.h"

#include <algorithm>
#include <cmath>

#include "game/common/messages.h"
#include "game/common/tags.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "platform/core/engine.h"
#include "platform/navigation/navigation.h"

namespace game {

RS_COMPONENT(KvDoorManager, "KvDoorManager") {
    using D = KvDoorManager;
    t.field("IsActive", &D::IsActive);
    t.field("TargetGameObjects", &D::TargetGameObjects);
    t.field("DoorX", &D::DoorX);
    t.field("DoorSpeed", &D::DoorSpeed);
    t.field("AffectCharacters", &D::AffectCharacters);
    t.field("AffectBullets", &D::AffectBullets);
    t.field("AffectEnemys", &D::AffectEnemys);
    t.field("AffectFriendlyAI", &D::AffectFriendlyAI);
    t.field("Action", &D::Action);
    t.field("DoorSlideSFX", &D::DoorSlideSFX);
    t.field("Audio", &D::Audio);
    t.field("DoorPanels", &D::DoorPanels);
    t.field("materialSlot", &D::materialSlot);
    t.field("PanelLights", &D::PanelLights);
    t.field("ActiveColor", &D::ActiveColor);
    t.field("InactiveColor", &D::InactiveColor);
    t.field("ActualColor", &D::ActualColor);
    t.field("LightActualColor", &D::LightActualColor);
    t.field("LightActiveColor", &D::LightActiveColor);
    t.field("LightInactiveColor", &D::LightInactiveColor);
    t.field("LightLockedColor", &D::LightLockedColor);
    t.message(msg::SetActive, &D::SetActive);
    t.message(msg::SetKeyColors, &D::SetKeyColors);
    t.message(msg::ResetActiveColor, &D::ResetActiveColor);
}

void KvDoorManager::start() {
    SetPanelColors();
    SetNavigationCarve();
    // A source assigned in the scene wins; otherwise the one on this entity is used, if there is
    // one.
    if (!Audio) Audio = getComponent<rs::AudioSource>();
}

void KvDoorManager::SetPanelColors() {
    ActualColor = IsActive ? ActiveColor : InactiveColor;
    LightActualColor = IsActive ? LightActiveColor : LightInactiveColor;
    if (DoorPanels.empty()) return;
    for (const rs::Ref<rs::Renderer>& p : DoorPanels)
        if (rs::Renderer* r = p.get()) r->material().setColor("_EmissionColor", ActualColor);
    for (const rs::Ref<rs::Light>& l : PanelLights)
        if (rs::Light* light = l.get()) light->color = LightActualColor;
}

void KvDoorManager::ResetActiveColor() {
    SetPanelColors();
}

// An inactive door's panels cut a hole in the navigation mesh, so agents path around it; an active
// one stops carving so that paths lead through and agents can reach the trigger.
void KvDoorManager::SetNavigationCarve() {
    for (const rs::Ref<rs::Entity>& p : TargetGameObjects)
        if (rs::Entity* panel = p.get())
            if (auto* obstacle = panel->getComponentInChildren<rs::NavMeshObstacle>(true))
                obstacle->setCarving(!IsActive);
}

void KvDoorManager::SetKeyColors(int key) {
    // The key's colour at 80 %, all four components.
    const rs::Color tints[] = {{0, 0, 0.8f, 0.8f}, {0.8f, 0.736f, 0.0128f, 0.8f}, {0.8f, 0, 0, 0.8f}};
    // Key 2 picks the second tint. A key outside 1 to 3 keeps the current InactiveColor, but the
    // lights still take the locked colour below.
    if (key >= 1 && key <= 3) InactiveColor = tints[key - 1];
    LightInactiveColor = LightLockedColor;
    SetPanelColors();
}

void KvDoorManager::SetActive() {
    IsActive = !IsActive;
    SetNavigationCarve();
    SetPanelColors();
}

bool KvDoorManager::admits(const rs::Entity& e) const {
    return (AffectCharacters && e.compareTag(tags::Player)) || (AffectEnemys && e.compareTag(tags::Enemy)) ||
           (AffectFriendlyAI && e.compareTag(tags::AIPlayer));
}

void KvDoorManager::prune() {
    // The dead and the removed never report leaving.
    std::erase_if(inside_, [](const rs::Ref<rs::Entity>& r) {
        const rs::Entity* e = r.get();
        if (!e || !e->activeInHierarchy()) return true;
        // An entity with an inventory is judged by that alone; the AI check is reached only
        // without one.
        if (const auto* inv = e->getComponent<KvTopDownCharInventory>()) return inv->isDead;
        if (const auto* ai = e->getComponent<KvEnemyAI>())
            return ai->dead || ai->actualState == KvEnemyAI::Dead;
        return false;
    });
}

void KvDoorManager::setOpen(bool open) {
    // Stay reports repeat while someone stands inside, so an unchanged request stops here and the
    // slide sound plays once per change.
    if (open == Action) return;
    Action = open;
    if (rs::AudioSource* a = Audio.get(); a && DoorSlideSFX) a->playOneShot(DoorSlideSFX);
}

void KvDoorManager::onTriggerStay(rs::Collider& other) {
    rs::Entity& e = other.entity();
    if (!IsActive || !admits(e) || TargetGameObjects.empty()) return;
    if (std::none_of(inside_.begin(), inside_.end(),
                     [&](const rs::Ref<rs::Entity>& r) { return r.get() == &e; }))
        inside_.emplace_back(&e);
    // Pruning after the add takes a dead character still lying in the trigger straight out again,
    // so it cannot hold the door open.
    prune();
    setOpen(!inside_.empty());
}

void KvDoorManager::onTriggerExit(rs::Collider& other) {
    rs::Entity& e = other.entity();
    // The door closes in the frame step, once the step's reports are all in: a character moved
    // by its transform leaves and comes back in within one step's reports.
    std::erase_if(inside_, [&](const rs::Ref<rs::Entity>& r) { return r.get() == &e; });
}

void KvDoorManager::update() {
    prune();
    if (inside_.empty()) setOpen(false);
    // The share of the remaining distance covered this frame: a DoorSpeed of 3 at 0.02 s gives
    // 0.06. The upper limit keeps a long frame from overshooting the goal.
    const float k = std::clamp(engine().time().deltaTime() * DoorSpeed, 0.0f, 1.0f);
    // Toggling IsActive leaves Action alone, so a door reactivated while someone is still inside
    // opens again without a new sound.
    const bool open = IsActive && Action;
    for (const rs::Ref<rs::Entity>& p : TargetGameObjects) {
        rs::Entity* panel = p.get();
        if (!panel) continue;
        rs::Vec3 at = panel->transform().localPosition();
        const float goal = open ? DoorX : 0.0f;
        // Easing only approaches 0, so a closing panel within 0.0001 of it is left alone rather
        // than moved every frame.
        if (!open && std::fabs(at.x) < 1e-4f) continue;
        // With DoorX 2 and k 0.25, a closed panel goes from 0 to 0.5, then to 0.875, slowing as it
        // nears the goal.
        at.x += (goal - at.x) * k;
        panel->transform().setLocalPosition(at);
    }
}

}  // namespace game
