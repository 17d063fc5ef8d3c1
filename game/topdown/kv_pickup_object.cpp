// KvPickupObject: reach, ring and label, and taking.
#include "game/topdown/kv_pickup_object.h"

#include <algorithm>

#include "game/common/messages.h"
#include "game/common/tags.h"
#include "game/topdown/kv_player_settings.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(KvPickupObject, "KvPickupObject") {
    using P = KvPickupObject;
    t.field("Player", &P::Player);
    t.field("MeshSelector", &P::MeshSelector);
    t.field("ShowSelectorAlways", &P::ShowSelectorAlways);
    t.field("ColorSetup", &P::ColorSetup);
    t.field("activeColor", &P::activeColor);
    t.field("showText", &P::showText);
    t.field("UseText", &P::UseText);
    t.field("itemName", &P::itemName);
    t.field("weaponNames", &P::weaponNames);
    t.message(msg::PickupObjectNow, &P::PickupObjectNow);
}

void KvPickupObject::start() {
    entity().setTag(tags::Pickup);
    if (MeshSelector) {
        if (const KvPlayerSettings* s = ColorSetup.get()) {
            ShowSelectorAlways = s->AlwaysShowPickups;
            ChangeColor();
        }
        showSelector(ShowSelectorAlways);
    }
    findLabel();
}

void KvPickupObject::findLabel() {
    if (!UseText) UseText = entity().getComponentInChildren<rs::TextMesh>(true);
}

void KvPickupObject::showSelector(bool on) {
    if (rs::Renderer* ring = MeshSelector.get()) ring->setEnabled(on);
}

void KvPickupObject::Initialize() {
    SetName();
    if (MeshSelector) {
        if (const KvPlayerSettings* s = ColorSetup.get()) {
            ShowSelectorAlways = s->AlwaysShowPickups;
            ChangeColor();
        }
        showSelector(ShowSelectorAlways || activeColor);
    }
    const KvPlayerSettings* s = ColorSetup.get();
    if (!s) return;
    findLabel();
    rs::TextMesh* label = UseText.get();
    if (!label) {
        engine().log().info("No Text Found");
        return;
    }
    showText = s->showPickupText;
    label->text = itemName;
    label->color = s->PickupTextColor;
    label->lineSpacing = 1;
    label->setEnabled(false);
}

void KvPickupObject::ChangeColor() {
    const KvPlayerSettings* s = ColorSetup.get();
    if (!s) return;
    if (rs::Renderer* ring = MeshSelector.get())
        ring->material().setColor("_TintColor", activeColor ? s->ActivePickupColor : s->InactivePickupColor);
    if (rs::TextMesh* label = UseText.get(); label && showText) label->setEnabled(activeColor);
}

void KvPickupObject::refreshPlayer() {
    // Whoever is still inside keeps the pickup in reach; the last one to come in takes it. A
    // character that died or was removed inside never reports leaving.
    std::erase_if(inside_, [](const rs::Ref<rs::Entity>& r) {
        const rs::Entity* e = r.get();
        if (!e || !e->activeInHierarchy()) return true;
        const auto* inv = e->getComponent<KvTopDownCharInventory>();
        return inv && inv->isDead;
    });
    Player = inside_.empty() ? nullptr : inside_.back().get();
    const bool inReach = static_cast<bool>(Player);
    if (inReach == activeColor) return;
    activeColor = inReach;
    if (MeshSelector) showSelector(inReach || ShowSelectorAlways);
    if (!inReach) showSelector(false);
    ChangeColor();
}

void KvPickupObject::onTriggerStay(rs::Collider& other) {
    rs::Entity& e = other.entity();
    if (!e.compareTag(tags::Player)) return;
    if (std::none_of(inside_.begin(), inside_.end(),
                     [&](const rs::Ref<rs::Entity>& r) { return r.get() == &e; }))
        inside_.emplace_back(&e);
    refreshPlayer();
}

void KvPickupObject::onTriggerExit(rs::Collider& other) {
    rs::Entity& e = other.entity();
    if (!e.compareTag(tags::Player)) return;
    // A character still touching with another collider, or moved by its transform (which the
    // physics reports as leaving and coming back in), is listed again within the step; the ring
    // follows in the frame step.
    std::erase_if(inside_, [&](const rs::Ref<rs::Entity>& r) { return r.get() == &e; });
}

void KvPickupObject::update() {
    refreshPlayer();
}

void KvPickupObject::PickupObjectNow(int ActiveWeapon) {
    refreshPlayer();
    rs::Entity* who = Player.get();
    KvTopDownCharInventory* inv = who ? who->getComponent<KvTopDownCharInventory>() : nullptr;
    // Nobody in reach takes nothing: the pickup stays where it lies and no objective counts it.
    if (!inv) {
        engine().log().info("{}: taken with no player in reach; it stays", entity().name());
        return;
    }
    if (!Give(*inv, ActiveWeapon)) return;
    entity().sendMessageUpwards(msg::TargetPickedUp);
    entity().sendMessageUpwards(msg::CollectablePickup);
    engine().destroy(entity());
}

}  // namespace game
