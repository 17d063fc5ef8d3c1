/*
 * Sets the local scale to -1, 1, 1 once, replacing the scene's own, then re-aims every update
 * while a main camera exists.
 */
#include "game/fpweapons/look_at_camera.h"

#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"

namespace game {

RS_COMPONENT(LookAtCamera, "LookAtCamera") {}

void LookAtCamera::start() {
    transform().setLocalScale({-1, 1, 1});
}

void LookAtCamera::update() {
    if (rs::Camera* cam = rs::Camera::main(engine())) transform().lookAt(cam->transform().position());
}

}  // namespace game
