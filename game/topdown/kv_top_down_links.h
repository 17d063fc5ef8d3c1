#pragma once
// What the top-down character needs of a device it meets but that lives in another subsystem:
// the device implements this; the inventory and the input driver find it on the entities they
// meet by tag ("Usable") and call nothing else of it.
#include <string>

namespace rs {
class Entity;
}

namespace game {

// A usable device (tag "Usable").
class KvUsableLink {
public:
    virtual ~KvUsableLink() = default;
    // The device can be used now (enabled and not in use).
    virtual bool UsableNow() const = 0;
    // The animator trigger the user's character plays while it uses the device.
    virtual std::string UseTrigger() const = 0;
    // Starts a use by `user` (the character entity). The device sends "StopUse" to the user when
    // the use ends or is refused.
    virtual void UseBy(rs::Entity& user) = 0;
};

}  // namespace game
