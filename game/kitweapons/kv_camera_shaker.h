#pragma once
// The camera shake the kit's weapons and blasts ask for. The top-down cameras implement it; the
// weapon and the bullet find the camera by its entity's name and shake it if it has one.
#include "platform/core/component.h"

namespace rs {
class Engine;
}

namespace game {

class KvCameraShaker {
public:
    virtual ~KvCameraShaker() = default;
    virtual void Shake(float factor, float duration) = 0;
    virtual void ExplosionShake(float factor, float duration) = 0;
};

namespace kv {
// The shaker on the entity named "PlayerCamera", else (when `orSplitScreen`) on the entity named
// "MutiplayerCamera"; null when there is none.
rs::Component* FindPlayerCamera(rs::Engine& engine, bool orSplitScreen);
// The shaker of a camera found above, or null when it is gone.
KvCameraShaker* ShakerOf(rs::Component* camera);
}  // namespace kv

}  // namespace game
