#pragma once
// A camera-height zone: a trigger tagged "EnvZone". While a player character stands in it, the
// character's camera aims for CameraHeight (a low ceiling, a tall hall); when the character
// leaves, the camera goes back to the height it had before it came in.
#include <vector>

#include "game/enemy/kv_trigger_occupants.h"
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/physics/physics.h"

namespace game {

class KvCameraHeight;

class KvEnvironmentZone : public rs::Component {
public:
    float CameraHeight = 1;

    void onTriggerEnter(rs::Collider& other) override;
    void onTriggerExit(rs::Collider& other) override;
    void onDisable() override;

    // The camera whose height a character's stay in a zone sets: the one on the entity its
    // controller names as its camera, or null.
    static KvCameraHeight* CameraOf(const rs::Entity& character);

private:
    void restore(rs::Entity& character, size_t index);
    std::vector<rs::Ref<rs::Entity>> inside_;
    std::vector<float> heightBefore_;  // per entry of inside_
    KvTriggerOccupants occupants_;
};

}  // namespace game
