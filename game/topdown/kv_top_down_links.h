#pragma once
// What the top-down character needs of things it meets but that live in other subsystems: a
// zone that sets the camera height when the character enters it, and a device the character can
// use. Those classes implement these; the controller, the inventory and the input driver find
// them on the entities they meet by tag ("EnvZone", "Usable") and call nothing else of them.
#include <string>

namespace rs {
class Entity;
}

namespace game {

// An environment zone (tag "EnvZone"): the height the player's camera takes inside it.
class KvCameraHeightZone {
public:
    virtual ~KvCameraHeightZone() = default;
    virtual float ZoneCameraHeight() const = 0;
};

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
