#pragma once
// A switch or console (tag "Usable"): a player standing at it presses Use, stands still while the
// bar fills for `UseDelay` seconds, and the device then sends `MessageToSend` to its target (for a
// door, "SetActive", its lock toggle). A key-locked device spends one key of its colour, or a
// master key, from its user the first time and is unlocked for good.
//
// A use ends early when the device is switched off or disabled, or when the user dies or is
// removed: the user is released (told "StopUse" while it still exists) and nothing is sent.
#include <string>

#include "game/topdown/kv_top_down_links.h"
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/core/message.h"
#include "platform/physics/physics.h"

namespace game {

class KvTopDownCharInventory;

class KvUsableDevice : public rs::Component, public KvUsableLink {
public:
    enum Key : int { None = 0, Blue = 1, Yellow = 2, Red = 3 };

    bool IsEnabled = true;
    rs::Ref<rs::Entity> AffectedTarget;
    std::string MessageToSend = "Action";
    float UseDelay = 1;
    bool InUse = false;
    float InUseTimer = 0;
    rs::Ref<rs::Entity> User;
    Key KeyType = None;
    rs::Ref<rs::Entity> MeshSelector;
    rs::Ref<rs::Entity> UseBar;
    rs::Color UseBaseColor{1, 1, 1, 1};
    rs::Ref<rs::Entity> UseBarParent;
    rs::Ref<rs::Entity> UseText;

    void start() override;
    void update() override;
    void onDisable() override;
    // The first step inside reports an entry, the later ones a stay: both count as standing inside.
    void onTriggerEnter(rs::Collider& other) override { onTriggerStay(other); }
    void onTriggerStay(rs::Collider& other) override;
    void onTriggerExit(rs::Collider& other) override;

    // Starts a use by `user`; refused without a user, while disabled or while in use.
    void Use(rs::Entity* user);
    void CancelUse();
    void ResetUse();

    // KvUsableLink.
    bool UsableNow() const override { return IsEnabled && !InUse && isActiveAndEnabled(); }
    std::string UseTrigger() const override { return "Use"; }
    void UseBy(rs::Entity& user) override { Use(&user); }

    // True when `inv` holds a key that opens this device (its colour or a master key).
    bool HasKey(const KvTopDownCharInventory& inv) const;
    static const char* KeyName(Key k);

private:
    void finish(bool sendMessage);
    void releaseUser();
    void setBar(float fill);
    rs::MessageId message_;  // MessageToSend, interned on the first frame
};

}  // namespace game
