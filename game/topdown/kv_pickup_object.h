#pragma once
// An item lying in a top-down level (tag "Pickup"): a player walks into its trigger, the ring
// lights up with the name label above it, and the character's pick-up ("PickupObjectNow") hands
// the content to that player's inventory, tells the objective above it ("TargetPickedUp",
// "CollectablePickup") and removes it. The five kinds (kv_pickup_kinds.h) say what is handed
// over and what the label reads.
//
// The players in reach are tracked as a set: with two players inside, the one who leaves does
// not take the pickup away from the one still standing there.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/physics/physics.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvPlayerSettings;
class KvTopDownCharInventory;

class KvPickupObject : public rs::Component {
public:
    rs::Ref<rs::Entity> Player;
    rs::Ref<rs::Renderer> MeshSelector;
    bool ShowSelectorAlways = false;
    rs::Ref<KvPlayerSettings> ColorSetup;
    bool activeColor = false;
    bool showText = false;
    rs::Ref<rs::TextMesh> UseText;
    std::string itemName = "item";
    std::vector<std::string> weaponNames;

    void start() override;
    void update() override;
    // The first step inside reports an entry, the later ones a stay: both count as standing inside.
    void onTriggerEnter(rs::Collider& other) override { onTriggerStay(other); }
    void onTriggerStay(rs::Collider& other) override;
    void onTriggerExit(rs::Collider& other) override;

    virtual void SetName() {}
    virtual void Initialize();
    virtual void ChangeColor();
    virtual void PickupObjectNow(int ActiveWeapon);

    // The players standing in the trigger (living ones; the last to come in is `Player`).
    const std::vector<rs::Ref<rs::Entity>>& playersInReach() const { return inside_; }

protected:
    // Hands the content to `inventory`; false when the kind refuses (the pickup then stays). A
    // plain pickup holds nothing: it is only taken (a collect objective's token).
    virtual bool Give(KvTopDownCharInventory&, int) { return true; }

private:
    void findLabel();
    void showSelector(bool on);
    void refreshPlayer();
    std::vector<rs::Ref<rs::Entity>> inside_;
};

}  // namespace game
