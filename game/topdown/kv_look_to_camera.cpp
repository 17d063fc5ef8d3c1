/*
 * Copies the main camera's rotation onto the entity, which keeps its last rotation while there is
 * no camera.
 */
#include "game/topdown/kv_look_to_camera.h"

#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"

namespace game {

RS_COMPONENT(KvLookToCamera, "KvLookToCamera") {}

void KvLookToCamera::update() {
    if (rs::Camera* cam = rs::Camera::main(engine())) transform().setRotation(cam->transform().rotation());
}

}  // namespace game
