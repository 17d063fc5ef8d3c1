#pragma once
#include "platform/core/detail/internal.h"
// The engine's door to the scene manager's frame-end and shutdown steps, which game code must not
// run: the pending scene switch happens once, after the frame's destroys, and templates and data
// assets are released only when the engine ends.
#include "platform/scene/scene.h"

namespace rs::detail {

struct SceneAccess {
    static void processPendingLoad(SceneManager& scenes) { scenes.processPendingLoad(); }
    static void releaseAssets(SceneManager& scenes) { scenes.releaseAssets(); }
};

}  // namespace rs::detail
