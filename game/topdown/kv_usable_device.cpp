/*
 * Runs a timed use of a device by one user. The trigger callbacks show the selector and its hint,
 * Use() takes the key and starts the timer, and update() fills the bar until finish() sends the
 * message to the target. CancelUse() is the other way out and sends the target nothing. Both ways
 * clear InUse and then release the user through releaseUser(), so the user hears StopUse when the
 * device is already idle.
 */
#include "game/topdown/kv_usable_device.h"

#include <algorithm>

#include "game/common/messages.h"
#include "game/common/tags.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"
#include "platform/ui/ui.h"

namespace game {

RS_COMPONENT(KvUsableDevice, "KvUsableDevice") {
    using U = KvUsableDevice;
    t.field("IsEnabled", &U::IsEnabled);
    t.field("AffectedTarget", &U::AffectedTarget);
    t.field("MessageToSend", &U::MessageToSend);
    t.field("UseDelay", &U::UseDelay);
    t.field("InUse", &U::InUse);
    t.field("InUseTimer", &U::InUseTimer);
    t.field("User", &U::User);
    t.field("KeyType", &U::KeyType);
    t.field("MeshSelector", &U::MeshSelector);
    t.field("UseBar", &U::UseBar);
    t.field("UseBaseColor", &U::UseBaseColor);
    t.field("UseBarParent", &U::UseBarParent);
    t.field("UseText", &U::UseText);
}

namespace {

// Gives a pointer to the counter, not its value, so HasKey() can read it and Use() can spend from
// it. None has no counter and gives null.
int* keysOf(KvTopDownCharInventory& inv, KvUsableDevice::Key k) {
    switch (k) {
        case KvUsableDevice::Blue:
            return &inv.BlueKeys;
        case KvUsableDevice::Yellow:
            return &inv.YellowKeys;
        case KvUsableDevice::Red:
            return &inv.RedKeys;
        case KvUsableDevice::None:
            break;
    }
    return nullptr;
}

// A user without an inventory cannot be dead here; it counts as gone only when it is destroyed or
// inactive.
bool userGone(const rs::Entity* user) {
    if (!user || !user->activeInHierarchy()) return true;
    const auto* inv = user->getComponent<KvTopDownCharInventory>();
    return inv && inv->isDead;
}

}  // namespace

const char* KvUsableDevice::KeyName(Key k) {
    switch (k) {
        case Blue:
            return "Blue";
        case Yellow:
            return "Yellow";
        case Red:
            return "Red";
        case None:
            break;
    }
    return "";
}

bool KvUsableDevice::HasKey(const KvTopDownCharInventory& inv) const {
    if (KeyType == None) return true;
    if (inv.FullKeys > 0) return true;
    // The cast is there only because keysOf() hands out a writable pointer; the count is just
    // read.
    int* own = keysOf(const_cast<KvTopDownCharInventory&>(inv), KeyType);
    return own && *own > 0;
}

void KvUsableDevice::start() {
    // The id is made once, so a later change of MessageToSend to another non-empty text does not
    // change what finish() sends.
    if (!MessageToSend.empty()) message_ = rs::MessageId(MessageToSend);
    // A tag other than Untagged that was already set is kept.
    if (entity().tag().empty() || entity().compareTag(tags::Untagged)) entity().setTag(tags::Usable);
    if (rs::Entity* sel = MeshSelector.get()) {
        sel->setActive(false);
        // An unset hint falls back to a Text under the selector, and failing that to a TextMesh.
        if (!UseText) {
            if (auto* t = sel->getComponentInChildren<rs::Text>(true))
                UseText = &t->entity();
            else if (auto* m = sel->getComponentInChildren<rs::TextMesh>(true))
                UseText = &m->entity();
        }
    }
    if (rs::Entity* bar = UseBar.get()) {
        if (auto* img = bar->getComponent<rs::Image>()) img->color = UseBaseColor;
        if (!UseBarParent)
            if (rs::Transform* p = bar->transform().parent()) UseBarParent = &p->entity();
    }
    if (rs::Entity* p = UseBarParent.get()) p->setActive(false);
    if (KeyType != None)
        if (rs::Entity* target = AffectedTarget.get())
            target->sendMessage(msg::SetKeyColors, static_cast<int>(KeyType));
}

void KvUsableDevice::onTriggerStay(rs::Collider& other) {
    rs::Entity& e = other.entity();
    if (!e.compareTag(tags::Player)) return;
    rs::Entity* sel = MeshSelector.get();
    if (!sel || !IsEnabled) return;
    sel->setActive(true);
    // A device with no target takes the player standing in it; onTriggerExit() clears the target
    // again when that same player leaves.
    if (!AffectedTarget) AffectedTarget = &e;
    rs::Entity* hint = UseText.get();
    if (!hint || KeyType == None) return;
    // The hint names the key this device needs; a master key opens any of them.
    const auto* inv = e.getComponent<KvTopDownCharInventory>();
    // A player without an inventory is shown "Use". With one, a Red device shows "Need Red Key"
    // when both RedKeys and FullKeys are 0.
    const bool locked = inv && !HasKey(*inv);
    const std::string say = locked ? std::string("Need ") + KeyName(KeyType) + " Key" : std::string("Use");
    const rs::Color colour = locked ? rs::Color{1, 0, 0, 1} : rs::Color{1, 1, 1, 1};
    if (auto* text = hint->getComponent<rs::Text>()) {
        text->text = say;
        text->color = colour;
        text->lineSpacing = 1;
    } else if (auto* mesh = hint->getComponent<rs::TextMesh>()) {
        mesh->text = say;
        mesh->color = colour;
        mesh->lineSpacing = 1;
    }
}

void KvUsableDevice::onTriggerExit(rs::Collider& other) {
    rs::Entity& e = other.entity();
    if (!e.compareTag(tags::Player)) return;
    if (rs::Entity* sel = MeshSelector.get()) sel->setActive(false);
    if (AffectedTarget.get() == &e) AffectedTarget = nullptr;
}

void KvUsableDevice::Use(rs::Entity* user) {
    rs::Engine& e = engine();
    if (!user) {
        e.log().warning("{}: a use with no user; refused", entity().name());
        return;
    }
    if (!IsEnabled || InUse || !isActiveAndEnabled()) return;
    // Set before the key check, so that the refusal through CancelUse() has a user to release.
    User = user;
    if (KeyType != None) {
        KvTopDownCharInventory* inv = user->getComponent<KvTopDownCharInventory>();
        int* own = inv ? keysOf(*inv, KeyType) : nullptr;
        // The device's own colour is spent before a master key: with RedKeys 1 and FullKeys 1, a
        // Red device leaves 0 and 1.
        if (own && *own > 0) {
            --*own;
        } else if (inv && inv->FullKeys > 0) {
            --inv->FullKeys;
        } else {
            CancelUse();
            return;
        }
        // The key is gone from here on even if this use is cancelled, and the next use asks for
        // none.
        KeyType = None;  // unlocked for good
    }
    if (rs::Entity* target = AffectedTarget.get()) target->sendMessage(msg::ResetActiveColor);
    InUse = true;
    if (rs::Entity* p = UseBarParent.get()) p->setActive(true);
    InUseTimer = 0;
}

void KvUsableDevice::releaseUser() {
    rs::Entity* user = User.get();
    // Cleared before the message goes out, so a receiver that calls back into the device finds no
    // user left to release twice.
    User = nullptr;
    if (user) user->sendMessage(msg::StopUse);
}

// Also serves as the refusal in Use(), where InUse was never set, so it must work without a
// running use.
void KvUsableDevice::CancelUse() {
    if (rs::Entity* p = UseBarParent.get()) p->setActive(false);
    InUse = false;
    InUseTimer = 0;
    setBar(0);
    releaseUser();
}

void KvUsableDevice::setBar(float fill) {
    if (rs::Entity* bar = UseBar.get()) bar->transform().setLocalScale({fill, fill > 0 ? 0.6f : 1.0f, 1});
}

void KvUsableDevice::finish(bool send) {
    if (rs::Entity* p = UseBarParent.get()) p->setActive(false);
    // Reset before the message is sent, so a receiver that looks at the device sees it idle.
    InUse = false;
    InUseTimer = 0;
    if (send) {
        // A target that does not take the message is a content fault worth a line.
        if (rs::Entity* target = AffectedTarget.get(); target && !MessageToSend.empty())
            target->sendMessage(message_, {}, rs::SendOptions::RequireReceiver);
    }
    releaseUser();
    setBar(0);
}

// Completes at once as if the bar were full; the message goes out whether or not a use is running.
void KvUsableDevice::ResetUse() {
    finish(true);
}

void KvUsableDevice::update() {
    if (!InUse) return;
    // A use whose user died or went away, or whose device was switched off, ends with nothing sent.
    if (!IsEnabled || userGone(User.get())) {
        CancelUse();
        return;
    }
    // Without a target the timer stands still and the use stays open.
    if (!AffectedTarget) return;
    // With UseDelay 1 and frames of 0.25 s the bar shows 0.25, 0.5, 0.75 and 1, and the fourth
    // frame finishes. A delay of 0 skips the block and finishes on the first update.
    if (InUseTimer < UseDelay) {
        InUseTimer += engine().time().deltaTime();
        setBar(UseDelay > 0 ? std::min(1.0f, InUseTimer / UseDelay) : 1.0f);
        if (InUseTimer < UseDelay) return;
    }
    finish(true);
}

void KvUsableDevice::onDisable() {
    // update() no longer runs on a disabled device, so the user has to be released here.
    if (InUse) CancelUse();
}

}  // namespace game
