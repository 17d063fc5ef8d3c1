#pragma once
// The camera shake the kit's weapons and blasts ask for. The top-down cameras implement it. A blast
// shakes every camera that has it in view; a shot shakes the camera of the character who fires
// it, which its owner names through KvCameraHolder.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rs {
class Engine;
class Entity;
}  // namespace rs

namespace game {

class KvCameraShaker {
public:
    virtual ~KvCameraShaker() = default;
    virtual void Shake(float factor, float duration) = 0;
    virtual void ExplosionShake(float factor, float duration) = 0;
};

// A weapon owner that has a camera of its own (the top-down character): the camera that draws it
// now, its own rig or the shared camera, or null.
class KvCameraHolder {
public:
    virtual ~KvCameraHolder() = default;
    virtual rs::Component* ShakenCamera() = 0;
};

namespace kv {
// The shaker on the entity named "PlayerCamera", else (when `orSplitScreen`) on the entity named
// "MutiplayerCamera"; null when there is none.
rs::Component* FindPlayerCamera(rs::Engine& engine, bool orSplitScreen);
// The shaker of a camera found above, or null when it is gone.
KvCameraShaker* ShakerOf(rs::Component* camera);
// The shaker component on `e` itself, or null.
rs::Component* ShakerOn(rs::Entity* e);

enum class ShakeKind { Shot, Blast };
// Shakes every camera rig that has `point` in view, each once however many cameras it holds: the
// shaker on a drawing camera's entity or above it (each player's rig in split screen, the shared
// camera otherwise). `blind`, a rig found by other means, is shaken too when it holds no camera
// to ask. A blast is an explosion shake, a shot the normal one.
void ShakeCamerasThatSee(rs::Engine& engine, const rs::Vec3& point, float factor, float duration,
                         ShakeKind kind = ShakeKind::Blast, rs::Component* blind = nullptr);
}  // namespace kv

}  // namespace game
